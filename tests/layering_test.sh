#!/usr/bin/env bash
# The layers' dependencies point one way: front ends -> core -> platform -> the system. Read from
# the sources' includes: src/core includes only the standard library, its own headers and the
# platform layer's interface headers (src/platform/*.h, never one system's own); src/platform
# includes nothing of the core and no toolkit. A Qt or Windows header in the core fails here,
# whichever build it would break.
#
#   layering_test.sh <source folder>
set -uo pipefail
here=$(dirname "$0")
source "$here/checks.sh"
source_dir=$1

# The headers of the C++20 standard library, the C library's among them (<cstdio>, not <stdio.h>).
standard_headers=" algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat
charconv chrono cinttypes climits clocale cmath codecvt compare complex concepts
condition_variable coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime
cuchar cwchar cwctype deque exception execution filesystem format forward_list fstream functional
future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map
memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio regex
scoped_allocator semaphore set shared_mutex source_location span sstream stack stdexcept
stop_token streambuf string string_view syncstream system_error thread tuple type_traits typeindex
typeinfo unordered_map unordered_set utility valarray variant vector version "
standard_headers=${standard_headers//$'\n'/ }

# Prints "file: include" for each include of the files given; quoted and angled alike.
includes_of() {
    grep -HE '^[[:space:]]*#[[:space:]]*include' "$@" |
        sed -E 's/^([^:]*):[[:space:]]*#[[:space:]]*include[[:space:]]*([<"][^>"]*[>"]).*/\1: \2/'
}

# What the core includes beyond the standard library, its own headers and the platform's interface.
core_strays() {
    local file include name
    while IFS= read -r line; do
        file=${line%%: *}
        include=${line#*: }
        name=${include:1:${#include}-2}
        case $include in
        \"*)
            [ -f "$source_dir/src/core/$name" ] && continue
            [[ $name != */* && -f "$source_dir/src/platform/$name" ]] && continue
            ;;
        \<*)
            [[ $standard_headers == *" $name "* ]] && continue
            # The processor's own instructions (SSE2), which the compiler ships: no library.
            [[ $name =~ ^[a-z]*intrin\.h$ ]] && continue
            ;;
        esac
        echo "  ${file#"$source_dir"/} includes $include"
    done < <(includes_of "$source_dir"/src/core/*.h "$source_dir"/src/core/*.cpp)
}

# What the platform layer includes of the core, or of a toolkit.
platform_strays() {
    local file include name
    while IFS= read -r line; do
        file=${line%%: *}
        include=${line#*: }
        name=${include:1:${#include}-2}
        if [[ $include == \"* && -f "$source_dir/src/core/$name" && ! -f "$source_dir/src/platform/$name" &&
            ! -f "$(dirname "$file")/$name" ]] || [[ $name =~ ^Q[A-Za-z]*(/|$) || $name == qt* ]]; then
            echo "  ${file#"$source_dir"/} includes $include"
        fi
    done < <(includes_of $(find "$source_dir/src/platform" -name '*.h' -o -name '*.cpp'))
}

found=$(core_strays)
[ -n "$found" ] && echo "$found"
check "src/core includes only the standard library, its own and the platform's headers" test -z "$found"
found=$(platform_strays)
[ -n "$found" ] && echo "$found"
check "src/platform includes nothing of the core and no toolkit" test -z "$found"
finish
