#!/usr/bin/env bash
# A test that cannot do its work here says so and exits 77, which CTest is told means "skipped":
# it must never count as passed. Run as an ordinary user, the viewer systems test cannot build
# its systems, the medium test cannot mount a medium that may not run programs, and the medium
# image test cannot mount its image.
#
#   skips_test.sh <medium folder>
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.sh"
medium=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# as_user <command...>: as an ordinary user (root becomes nobody; anyone else stays who they are)
as_user() {
    if [ "$(id -u)" -eq 0 ]; then
        mkdir -p "$work/user"
        chown 65534:65534 "$work/user"
        chmod 755 "$work"
        setpriv --reuid=65534 --regid=65534 --clear-groups \
            env HOME="$work/user" TMPDIR="$work/user" "$@"
    else
        "$@"
    fi
}

as_user "$here/viewer_systems_test.sh" "$medium" > "$work/viewer.txt" 2>&1
status=$?
check "the viewer systems test run by an ordinary user exits 77 (got $status)" test "$status" = 77
check "... and says why" grep -q "^SKIP: .*need root" "$work/viewer.txt"

as_user env QT_QPA_PLATFORM=xcb "$here/medium_test.sh" "$medium" > "$work/medium.txt" 2>&1
status=$?
check "the medium test run by an ordinary user exits 77 (got $status)" test "$status" = 77
check "... and says what it left out" grep -q "^SKIP: no noexec mount" "$work/medium.txt"
check "... after running the rest" grep -q "^ok: the copy is kept in the cache" "$work/medium.txt"
[ "$status" = 77 ] || cat "$work/medium.txt"

as_user "$here/medium_image_test.sh" "$medium" > "$work/image.txt" 2>&1
status=$?
check "the medium image test run by an ordinary user exits 77 (got $status)" test "$status" = 77
check "... and says what it left out" grep -q "^SKIP: the image cannot be mounted" "$work/image.txt"
check "... after checking the image" grep -q "^ok: the image is written" "$work/image.txt"
[ "$status" = 77 ] || cat "$work/image.txt"

finish
