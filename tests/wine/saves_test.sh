#!/usr/bin/env bash
# Saves of the Windows launcher's settings layer under Wine lose nothing:
#  - killed at any moment during an editor's save, they leave the old or the new Launcher.ini,
#    never none, and no file of their own or of Windows' (ReplaceFileW's rf*.tmp) behind;
#  - two savers through two spellings of one file (Z:\... and a second drive letter mapped to the
#    same folder) wait for each other;
#  - the Linux build's saver and the Windows one on one file at once wait for each other: Wine
#    keeps LockFileEx as the same Unix lock that the Linux launcher takes (checked first on its
#    own, in both directions).
#
#   saves_test.sh <ini_saver.exe> <the Linux build's ini_saver>
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../checks.sh"
source "$here/wine-env.sh"

saver=$1
linux_saver=${2:-}
scratch_space
trap 'wine_end; end_scratch_space' EXIT
unset DISPLAY WAYLAND_DISPLAY
wine_prefix "$work/prefix" "$work/home" || { echo "wineboot could not make a Wine prefix"; exit 1; }
# One Wine server for the whole test, so that each saver starts quickly.
"$wine_server" -p

medium=$work/medium
mkdir -p "$medium"
# The medium's folder as a drive of its own, as a mapped drive or SUBST gives it.
ln -s "$medium" "$WINEPREFIX/dosdevices/y:"
on_z="Z:${medium//\//\\}\\Launcher.ini"
on_y='Y:\Launcher.ini'
file=$medium/Launcher.ini

# The two states an editor's save goes between, as the saver writes them in turn.
printf '[Frame]\r\nFrameName=Old title\r\n' >"$file"
"$wine_loader" "$saver" settings "$on_y" new 2>/dev/null
cp "$file" "$work/new.ini"
"$wine_loader" "$saver" settings "$on_y" old 2>/dev/null
cp "$file" "$work/old.ini"
differ() { ! cmp -s "$1" "$2"; }
check "the two states differ" differ "$work/old.ini" "$work/new.ini"

kills=${SAVES_TEST_KILLS:-250}
missing=0
mixed=0
unstarted=0
for round in $(seq "$kills"); do
    if [ $((round % 2)) -eq 0 ]; then cp "$work/new.ini" "$file"; else cp "$work/old.ini" "$file"; fi
    out=$work/saver.out
    : >"$out"
    "$wine_loader" "$saver" settings "$on_y" >"$out" 2>/dev/null &
    pid=$!
    wait_until 30 test -s "$out" || unstarted=$((unstarted + 1))
    # Once its first save is done, the saver goes on saving the two in turn: a kill a moment
    # later lands inside a save or between two.
    sleep "0.0$((round * 37 % 100))"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    if [ ! -f "$file" ]; then
        missing=$((missing + 1))
    elif ! cmp -s "$file" "$work/old.ini" && ! cmp -s "$file" "$work/new.ini"; then
        mixed=$((mixed + 1))
    fi
    # A round that left no file would make every later one start from nothing.
    [ -f "$file" ] || cp "$work/old.ini" "$file"
done
check "every saver started saving ($unstarted did not)" test "$unstarted" -eq 0
check "$kills kills during saves left Launcher.ini every time ($missing times none)" test "$missing" -eq 0
check "... and always whole, old or new ($mixed times neither)" test "$mixed" -eq 0
"$wine_loader" "$saver" key "$on_y" After 1 >/dev/null 2>&1
leftovers=$(cd "$medium" && find . -maxdepth 1 \( -name '.Launcher.ini.*' -o -iname 'rf*.tmp' \) | tr '\n' ' ')
check "the next save leaves no temporary file behind ($leftovers)" test -z "$leftovers"
check "... and no file but the settings and their lock ($(ls -A "$medium" | tr '\n' ' '))" \
    test "$(ls -A "$medium" | tr '\n' ' ')" = "Launcher.ini Launcher.ini.lock "

value() { tr -d '\r' <"$file" | sed -n "s/^$1=//p"; }
rounds=300
# Two savers through two spellings of one file.
printf '[Frame]\r\nFrameName=Keep\r\n' >"$file"
"$wine_loader" "$saver" key "$on_z" Z "$rounds" >"$work/z.out" 2>"$work/z.err" &
z=$!
"$wine_loader" "$saver" key "$on_y" Y "$rounds" >"$work/y.out" 2>"$work/y.err" &
y=$!
wait "$z"
z_status=$?
wait "$y"
y_status=$?
check "two savers through Z: and Y: both finish (statuses $z_status, $y_status)" \
    test "$z_status" -eq 0 -a "$y_status" -eq 0
check "... and lose nothing (Z=$(value Z), Y=$(value Y))" \
    test "$(value Z)" = "$rounds" -a "$(value Y)" = "$rounds" -a "$(value FrameName)" = Keep
check "... each save waiting for the other" test ! -s "$work/z.out" -a ! -s "$work/y.out"

if [ -x "$linux_saver" ]; then
    # The lock itself, each way round: the holder keeps it for 3 s, the other asks for 0.5 s.
    "$linux_saver" lock "$file" 0 3000 >"$work/linux-holds" &
    holder=$!
    wait_until 5 test -s "$work/linux-holds"
    got=$("$wine_loader" "$saver" lock "$on_y" 500 0 2>/dev/null | tr -d '\r')
    wait "$holder"
    check "the Linux saver holds the lock ($(cat "$work/linux-holds"))" grep -qx held "$work/linux-holds"
    check "... and the Windows saver finds it held ($got)" test "$got" = busy
    "$wine_loader" "$saver" lock "$on_y" 0 3000 >"$work/windows-holds" 2>/dev/null &
    holder=$!
    wait_until 30 test -s "$work/windows-holds"
    got=$("$linux_saver" lock "$file" 500 0)
    wait "$holder"
    holds=$(tr -d '\r' <"$work/windows-holds")
    check "the Windows saver holds the lock ($holds)" test "$holds" = held
    check "... and the Linux saver finds it held ($got)" test "$got" = busy

    # Both launchers' savers on one file at once.
    printf '[Frame]\r\nFrameName=Keep\r\n' >"$file"
    "$wine_loader" "$saver" key "$on_y" Windows "$rounds" >"$work/w.out" 2>"$work/w.err" &
    w=$!
    "$linux_saver" key "$file" Linux "$rounds" >"$work/l.out" 2>"$work/l.err" &
    l=$!
    wait "$w"
    w_status=$?
    wait "$l"
    l_status=$?
    check "the Windows and the Linux saver both finish (statuses $w_status, $l_status)" \
        test "$w_status" -eq 0 -a "$l_status" -eq 0
    check "... and lose nothing (Windows=$(value Windows), Linux=$(value Linux))" \
        test "$(value Windows)" = "$rounds" -a "$(value Linux)" = "$rounds" -a "$(value FrameName)" = Keep
else
    skip "the Linux build's saver ($linux_saver) is not built: the two launchers at once"
fi
finish
