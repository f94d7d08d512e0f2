#!/usr/bin/env bash
# The test programs make their files in TMPDIR and remove them, whether a program ends, fails or
# is stopped: a run of the tests leaves nothing behind.
#
#   temporary_files_test.sh <a quick test program> <a slower test program>
set -uo pipefail
source "$(dirname "$0")/checks.sh"
quick=$1 slow=$2
scratch_space
# Run by root, the test programs carry on as an ordinary user, who must be able to enter it.
chmod 755 "$work"
mkdir -m 755 "$work/tmp"
export QT_QPA_PLATFORM=offscreen
left() { find "$work/tmp" -mindepth 1 -maxdepth 1 | tr '\n' ' '; } # what is left in TMPDIR

TMPDIR=$work/tmp "$quick" > "$work/quick.log" 2>&1
status=$?
check "a test program that ends leaves nothing in TMPDIR (status $status; left: $(left))" \
    bash -c "[ $status -eq 0 ] && [ -z '$(left)' ]"

TMPDIR=$work/tmp "$slow" > "$work/slow.log" 2>&1 &
program=$!
pids+=("$program")
folder_in_tmpdir() { compgen -G "$work/tmp/launcher-test-*/*" >/dev/null; }
check "a test program makes its files in TMPDIR" wait_until 10 folder_in_tmpdir
kill "$program"
wait_for_exit "$program" 10
check "a test program that is stopped ends as stopped (status $status)" test "$status" = 143
check "... and leaves nothing in TMPDIR ($(left))" test -z "$(left)"

finish
