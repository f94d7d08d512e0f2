#!/usr/bin/env bash
# Those who may only read the settings cannot hold saves up: while another user (nobody) holds
# every lock it can get on the medium's folder, the settings file and the save lock's file, the
# owner's saves go through at once, each waiting for other saves as ever. Needs root, to act as the
# second user; skipped otherwise.
#
#   save_lock_users_test.sh <ini_saver>
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.sh"

saver=$1
# The system's Python, which every user may run (not one of root's own).
python=/usr/bin/python3
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null || [ ! -x "$python" ]; then
    echo "SKIP: needs root, setpriv and python3 to act as a second user"
    exit 77
fi
scratch_space
chmod 755 "$work"
medium=$work/medium
mkdir -p "$medium"
file=$medium/Launcher.ini
printf '[Frame]\r\nFrameName=Keep\r\n' >"$file"
chmod 644 "$file"
# The second user's commands, started directly (not through a function, which bash would run in a
# subshell of its own), so that the ids kept are theirs.
as_reader=(setpriv --reuid=nobody --regid=nogroup --clear-groups)

# Every lock a reader can take, held until the reader is ended: the folder (flock needs only read access), the
# settings file (a read lock, through an open for reading), the lock file when it may be opened
# at all, and the launcher's own save lock.
cat >"$work/hold.py" <<'PY'
import fcntl, os, sys, time
folder, settings, lock = sys.argv[1:4]
said = []
def hold(name, take):
    try:
        take()
        said.append(name + ":held")
    except OSError as error:
        said.append(name + ":" + type(error).__name__)
fds = []
def folder_flock():
    fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY); fds.append(fd)
    fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
def read_lock(path, command):
    def take():
        fd = os.open(path, os.O_RDONLY); fds.append(fd)
        fcntl.fcntl(fd, command, __import__("struct").pack("hhqqi4x", fcntl.F_RDLCK, 0, 0, 0, 0))
    return take
hold("folder", folder_flock)
hold("settings", read_lock(settings, fcntl.F_SETLK))
hold("settings-ofd", read_lock(settings, fcntl.F_OFD_SETLK))
hold("lockfile", read_lock(lock, fcntl.F_SETLK))
hold("lockfile-ofd", read_lock(lock, fcntl.F_OFD_SETLK))
print(" ".join(said), flush=True)
time.sleep(60)
PY

said_or_ended() { test -s "$1" || has_ended "$2"; }

for when in "before any save made the lock file" "after a save made it"; do
    "${as_reader[@]}" "$python" "$work/hold.py" "$medium" "$file" "$file.lock" >"$work/reader.out" 2>&1 &
    reader=$!
    pids+=("$reader")
    "${as_reader[@]}" "$saver" lock "$file" 0 60000 >"$work/reader-saver.out" 2>&1 &
    reader_saver=$!
    pids+=("$reader_saver")
    wait_until 10 test -s "$work/reader.out"
    wait_until 10 said_or_ended "$work/reader-saver.out" "$reader_saver"
    echo "$when: the reader got $(cat "$work/reader.out"); its save lock: $(cat "$work/reader-saver.out")"
    check "$when: the reader holds the folder's flock, and a read lock on the settings file" \
        grep -q 'folder:held settings:held settings-ofd:held' "$work/reader.out"
    check "$when: the reader cannot take the save lock" \
        grep -qx unserialised "$work/reader-saver.out"
    start=$(now_us)
    "$saver" key "$file" Owner 3 >"$work/owner.out" 2>"$work/owner.err"
    status=$?
    took=$((($(now_us) - start) / 1000))
    check "$when: the owner's saves go through at once (status $status, $took ms)" \
        test "$status" -eq 0 -a "$took" -lt 3000
    check "$when: ... waiting for other saves as ever ($(cat "$work/owner.out"))" test ! -s "$work/owner.out"
    check "$when: ... and saved" grep -q '^Owner=3' "$file"
    kill "$reader" "$reader_saver" 2>/dev/null
    wait "$reader" "$reader_saver" 2>/dev/null
done
lock_mode=$(stat -c %a "$file.lock")
check "the lock file may be read and written by the owner only, as the settings are written ($lock_mode)" \
    test "$lock_mode" = 600
finish
