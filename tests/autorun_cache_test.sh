#!/usr/bin/env bash
# autorun.sh's copy route in a temporary folder that other users share: a link another user
# planted where the copy would go is never followed, so nothing of the viewer's is made, copied
# over or removed through it; each user gets a folder of their own there; the clean-up removes only
# the folders the script made. The medium here is a stand-in whose "launcher" is a script that
# records who ran it from where: what is tried is the script's choice of folder, not Qt.
# Needs root, to act as a second user (nobody).
#
#   autorun_cache_test.sh <autorun.sh>
set -uo pipefail
source "$(dirname "$0")/checks.sh"
autorun=$1
if [ "$(id -u)" -ne 0 ] || ! setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null; then
    echo "SKIP: not root, so no second user: a folder shared with another user is not tried"
    exit 77
fi
scratch_space
chmod 755 "$work"
other=$(id -u nobody)
as_other=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
as_other() { "${as_other[@]}" "$@"; }

# The medium, without execute permission on its launcher, so autorun.sh takes the copy route.
mkdir -p "$work/stick/lib"
cp "$autorun" "$work/stick/autorun.sh"
printf '#!/bin/sh\nprintf "%%s %%s\\n" "$(id -u)" "$0" >> "%s"\n' "$work/ran" > "$work/stick/Launcher"
printf 'lib\n' > "$work/stick/lib/libexample.so"
printf '[Paths]\n' > "$work/stick/qt.conf"
printf 'font\n' > "$work/stick/wqy-microhei.ttc"
chmod -R a+rX "$work/stick"
chmod a-x "$work/stick/Launcher"
touch "$work/ran"
chmod 666 "$work/ran"

# The temporary folder that everyone shares, as /tmp is; the user's cache cannot be made (a file
# is in its way) and there is no runtime folder, so the copy goes to the shared folder.
mkdir -m 1777 "$work/shared"
printf 'not a folder\n' > "$work/no-cache"
chmod 644 "$work/no-cache"
mkdir -p "$work/elsewhere"
chmod 755 "$work/elsewhere"
# start [<command>...]: autorun.sh as the viewer (or through the command); sets status. No window
# is shown (no display for a progress window), but a platform is named, as a session without X
# or Wayland would, so that the script goes on to the launcher.
start() {
    (cd "$work/elsewhere" && env -u XDG_RUNTIME_DIR -u DISPLAY -u WAYLAND_DISPLAY \
        QT_QPA_PLATFORM=offscreen XDG_CACHE_HOME="$work/no-cache/cache" TMPDIR="$work/shared" HOME="$work/home" \
        "$@" sh "$work/stick/autorun.sh" >"$work/autorun.log" 2>&1 </dev/null)
    status=$?
}
ran_as() { grep -q "^$1 $work/shared/movie-launcher-$1/[0-9a-f]*/run\.[^/]*/Launcher\$" "$work/ran"; }

# The viewer's own folders, untouched for longer than the month after which old copies go.
viewers_folders() {
    rm -rf "${work:?}/home"
    mkdir -p "$work/home/Documents" "$work/home/Photos"
    printf 'letter\n' > "$work/home/Documents/letter.txt"
    touch -d '40 days ago' "$work/home/Documents" "$work/home/Photos"
    chmod 700 "$work/home"
}
viewers_folders_whole() {
    [ -f "$work/home/Documents/letter.txt" ] && [ -d "$work/home/Photos" ] &&
        [ "$(find "$work/home" -mindepth 1 | wc -l)" -eq 3 ]
}

# Links another user plants where the viewer's copy would go, under the viewer's own name there
# and under the fixed name that the shared folder's copy once had.
cases=(
    "$work/home|a link another user planted to the viewer's home"
    "$work/home/Documents|a link another user planted to a folder in the viewer's home"
)
for entry in "${cases[@]}"; do
    target=${entry%%|*} what=${entry#*|}
    viewers_folders
    rm -rf "${work:?}/shared/"*
    : > "$work/ran"
    as_other ln -s "$target" "$work/shared/movie-launcher-0"
    as_other ln -s "$target" "$work/shared/movie-launcher"
    start
    check "$what: the viewer's folders are all still there" viewers_folders_whole
    check "... nothing is copied into them" test -z "$(find "$work/home" -name Launcher)"
    check "... the launcher is not run from there (status $status)" bash -c "! grep -q '$work/home' '$work/ran'"
    check "... which the viewer is told" grep -q "^無法啟動此影片的啟動程式" "$work/autorun.log"
done

# Two users of the same computer each start the medium from the shared folder.
rm -rf "${work:?}/shared/"*
viewers_folders
: > "$work/ran"
start "${as_other[@]}"
check "another user's start takes the copy route through the shared folder (status $status)" ran_as "$other"
start
check "... and so does the viewer's, after it (status $status)" ran_as 0
as_other_first() {
    rm -rf "${work:?}/shared/"*
    : > "$work/ran"
    start
    ran_as 0 || return 1
    start "${as_other[@]}"
    ran_as "$other"
}
check "... and in the other order" as_other_first
private_folder() { # private_folder <user>: the folder is that user's, 0700, and no link
    local folder=$work/shared/movie-launcher-$1
    [ ! -L "$folder" ] && [ "$(stat -c '%u %a' "$folder")" = "$1 700" ]
}
check "each user's folder there belongs to that user alone" private_folder 0
check "... for both users" private_folder "$other"

# The clean-up of old copies removes only what the script makes: an old copy of another medium and
# a half copy go, anything else the viewer put there stays, and a link is never followed.
mine=$work/shared/movie-launcher-0
mkdir -p "$mine/0123456789abcdef0123456789abcdef/lib" "$mine/.new.Ab12Cd" "$mine/notes" "$mine/0123-old"
ln -s "$work/home" "$mine/fedcba9876543210fedcba9876543210"
touch -h -d '40 days ago' "$mine/"* "$mine/.new.Ab12Cd"
start
check "the viewer's next start runs (status $status)" ran_as 0
check "... removes an old copy of another medium" test ! -e "$mine/0123456789abcdef0123456789abcdef"
check "... and an old half copy" test ! -e "$mine/.new.Ab12Cd"
check "... but no folder whose name the script does not give" \
    bash -c "[ -d '$mine/notes' ] && [ -d '$mine/0123-old' ]"
check "... nor anything through a link" viewers_folders_whole

finish
