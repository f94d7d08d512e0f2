#!/usr/bin/env bash
# Making the medium again over an earlier one: the new medium is built beside it and swapped in
# at the end, so a build that fails, or is stopped, leaves the earlier medium whole, and no build
# leaves anything beside it.
#
#   make_medium_test.sh <source folder> <build folder> <font file> <Qt plugin folder> <subsetter>
#                       <Qt's translation> [the Windows launcher's options, as the build gives them]
set -uo pipefail
source "$(dirname "$0")/checks.sh"
source=$1 build=$2 font=$3 plugins=$4 subsetter=$5 translation=$6
windows=("${@:7}")
scratch_space

make_medium() { # make_medium <font> <out>: makes the medium from the build's launcher
    exec_make_medium "$@" &
    wait "$!"
}
exec_make_medium() { # the same in this process, so that it can be started in the background
    exec bash "$source/packaging/make-medium.sh" --launcher "$build/Launcher" \
        --example "$source/demo" --font "$1" --subsetter "$subsetter" \
        --translation "$translation" --plugins "$plugins" "${windows[@]}" "$2"
}
listing() { (cd "$1" && find . -printf '%p %s %m\n' | sort && find . -type f -exec sha256sum {} + | sort); }
beside() { find "$work/disc" -mindepth 1 -maxdepth 1 ! -name medium; } # what lies beside the medium

# The earlier medium: the build's, with a file of its own to tell it by.
mkdir -p "$work/disc"
cp -a "$build/medium" "$work/disc/medium"
printf 'earlier' > "$work/disc/medium/earlier.txt"
listing "$work/disc/medium" > "$work/earlier.txt"

# A build that fails near its end: a font file that no package owns has no licence to ship.
cp "$font" "$work/unowned.ttc"
make_medium "$work/unowned.ttc" "$work/disc/medium" > "$work/failed.log" 2>&1
status=$?
check "a build that fails says so (status $status)" test "$status" -ne 0
check "... and leaves the earlier medium as it was" cmp -s "$work/earlier.txt" <(listing "$work/disc/medium")
check "... and nothing beside it ($(beside | tr '\n' ' '))" test -z "$(beside)"

# A build stopped halfway.
exec_make_medium "$font" "$work/disc/medium" > "$work/stopped.log" 2>&1 &
maker=$!
pids+=("$maker")
staging_has_libraries() { compgen -G "$work/disc/medium.new.*/lib/*.so*" >/dev/null; }
check "a build lays out the new medium beside the earlier one" wait_until 30 staging_has_libraries
kill "$maker"
wait_for_exit "$maker" 30
check "a build that is stopped leaves the earlier medium as it was" \
    cmp -s "$work/earlier.txt" <(listing "$work/disc/medium")
check "... and nothing beside it ($(beside | tr '\n' ' '))" test -z "$(beside)"

# A build that succeeds.
make_medium "$font" "$work/disc/medium" > "$work/made.log" 2>&1
status=$?
check "a build that succeeds replaces the medium (status $status)" \
    bash -c "[ $status -eq 0 ] && [ ! -e '$work/disc/medium/earlier.txt' ] && [ -x '$work/disc/medium/Launcher' ]"
files() { (cd "$1" && find . | sort); }
check "... with the files of the build's" cmp -s <(files "$build/medium") <(files "$work/disc/medium")
check "... and leaves nothing beside it ($(beside | tr '\n' ' '))" test -z "$(beside)"
[ "$failures" -eq 0 ] || tail -n 5 "$work"/*.log

finish
