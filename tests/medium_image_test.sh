#!/usr/bin/env bash
# The medium as a disc image (packaging/make-iso.sh): Rock Ridge and Joliet, the files a start
# reads stored first, one after another in the order of packaging/medium-start-order.txt, the
# rest by size so that the movie comes last; and, where this user may mount it, the launcher
# starting from the mounted image.
#
#   medium_image_test.sh <medium folder>
set -uo pipefail
here=$(dirname "$0")
source "$here/checks.sh"
medium=$1
order=$here/../packaging/medium-start-order.txt
scratch_space
mounted="" unmount="" loop="" fuse_mounts=()
end_image_test() {
    for mount in "${fuse_mounts[@]}"; do fusermount -u "$mount" 2>/dev/null; done
    [ -n "$mounted" ] && $unmount "$mounted" 2>/dev/null
    [ -n "$loop" ] && losetup -d "$loop" 2>/dev/null
    end_scratch_space
}
trap end_image_test EXIT

# A publisher's medium: the movie and an extra file beside the launcher.
cp -r "$medium" "$work/disc"
truncate -s 40M "$work/disc/movie.avi"
mkdir -p "$work/disc/extras"
printf 'notes' > "$work/disc/extras/notes.txt"
bash "$here/../packaging/make-iso.sh" --volid STARBOUND "$work/disc" "$work/disc.iso" 2> "$work/errors"
check "the image is written, without a complaint" bash -c "[ -s '$work/disc.iso' ] && [ ! -s '$work/errors' ]"

xorriso -indev "$work/disc.iso" -toc 2>/dev/null > "$work/toc"
check "it has Rock Ridge and Joliet names" grep -q "ISO offers *: Rock_Ridge Joliet" "$work/toc"
check "it carries the volume name given" grep -q "STARBOUND" "$work/toc"
check "the launcher and autorun.sh stay executable" bash -c \
    "xorriso -indev '$work/disc.iso' -lsl /Launcher /autorun.sh 2>/dev/null | grep -c '^-rwxr-xr-x' | grep -qx 2"

# Where each file's data lies: "lba blocks path", by address.
xorriso -indev "$work/disc.iso" -find / -type f -exec report_lba -- 2>/dev/null |
    sed -n "s/^File data lba: *[0-9]* , *\([0-9]*\) , *\([0-9]*\) , *[0-9]* , '\/\(.*\)'$/\1 \2 \3/p" |
    sort -n > "$work/layout"
check "every file of the medium is in the image" \
    test "$(wc -l < "$work/layout")" -eq "$(find "$work/disc" -type f | wc -l)"

# The start's files, as listed and present, against the first files of the image.
grep -v '^[[:space:]]*\(#\|$\)' "$order" | sed 's/[[:space:]]*#.*//' | while IFS= read -r path; do
    [ -f "$work/disc/$path" ] && printf '%s\n' "$path"
done | awk '!seen[$0]++' > "$work/start"
head -n "$(wc -l < "$work/start")" "$work/layout" | cut -d' ' -f3- > "$work/first"
check "the files a start reads come first, in the order it reads them" diff "$work/start" "$work/first"
contiguous() {
    local previous_end="" lba blocks
    while read -r lba blocks _; do
        [ -z "$previous_end" ] || [ "$lba" -eq "$previous_end" ] || return 1
        previous_end=$((lba + blocks))
    done < <(head -n "$(wc -l < "$work/start")" "$work/layout")
}
check "... one after another, with no other data between them" contiguous
check "the movie comes last" test "$(tail -n 1 "$work/layout" | cut -d' ' -f3-)" = "movie.avi"
check "a medium of the other system's launcher alone is no error (listed files it lacks are skipped)" \
    bash -c "rm -f '$work/disc/lib/libSM.so.6' && bash '$here/../packaging/make-iso.sh' '$work/disc' '$work/less.iso'"

# A publisher whose umask lets no one else read (077), with the movie at 0600 and an earlier image
# in the folder, who makes the image into the medium's folder, twice: every viewer must still read
# the disc, and the images stay out of it.
(
    umask 077
    cp -r "$medium" "$work/private"
    printf 'movie' > "$work/private/movie.avi"
    chmod 0600 "$work/private/movie.avi"
    printf 'an earlier image' > "$work/private/earlier.ISO"
    bash "$here/../packaging/make-iso.sh" "$work/private" "$work/private/disc.iso" &&
        cp "$work/private/disc.iso" "$work/first.iso" &&
        bash "$here/../packaging/make-iso.sh" "$work/private" "$work/private/disc.iso"
) > /dev/null 2> "$work/again-errors"
check "made again into the medium's folder, the image is written without a complaint" \
    bash -c "[ -s '$work/private/disc.iso' ] && [ ! -s '$work/again-errors' ]"
check "... and the folder holds no half-written image" \
    test -z "$(find "$work/private" -maxdepth 1 -name '.make-iso.*')"
xorriso -indev "$work/private/disc.iso" -find / -exec lsdl -- 2>/dev/null > "$work/modes"
check "no disc image is burned into the image (neither the earlier one nor itself)" \
    bash -c "! grep -qi \"\\.iso'\$\" '$work/modes' && grep -q \"'/movie.avi'\$\" '$work/modes'"
check "every file and folder is recorded as owned by user and group 0" \
    bash -c "[ -s '$work/modes' ] && awk '\$3 != 0 || \$4 != 0 { bad = 1 } END { exit bad }' '$work/modes'"
check "every file and folder is readable by all and writable by none but its owner" \
    bash -c "[ -s '$work/modes' ] && ! grep -v '^.r..r..r..' '$work/modes' | grep -q . && ! grep -q '^.....w\|^........w' '$work/modes'"
check "the programs are runnable by all, the movie is not a program" bash -c \
    "grep -q \"^-rwxr-xr-x .*'/autorun.sh'\$\" '$work/modes' && grep -q \"^-rwxr-xr-x .*'/Launcher'\$\" '$work/modes' && grep -q \"^-rw-r--r-- .*'/movie.avi'\$\" '$work/modes'"
check "the first image was a whole one too (an image made before lies in the folder now)" \
    bash -c "xorriso -indev '$work/first.iso' -find / -exec lsdl -- 2>/dev/null | grep -q \"^-rw-r--r-- .*'/movie.avi'\$\""

# Read by another user from a mount that enforces the recorded modes (FUSE's default_permissions):
# a control image that keeps the publisher's modes shows that this mount refuses what they refuse.
other_user_reads() { # <mounted image>
    setpriv --reuid=nobody --regid=nogroup --clear-groups sh -c \
        'cat "$1/movie.avi" "$1/Launcher.ini" > /dev/null && [ -x "$1/autorun.sh" ] &&
         ! LD_TRACE_LOADED_OBJECTS=1 "$1/Launcher" | grep -q "not found"' - "$1" 2>/dev/null
}
if [ "$(id -u)" -eq 0 ] && command -v fuseiso >/dev/null && command -v setpriv >/dev/null; then
    chmod 755 "$work"
    xorriso -outdev "stdio:$work/kept-modes.iso" -rockridge on \
        -map "$work/private/movie.avi" /movie.avi -map "$work/private/autorun.sh" /autorun.sh \
        -commit >/dev/null 2>&1
    mkdir -p "$work/users" "$work/control"
    fuse_mounts=("$work/control" "$work/users")
    if fuseiso -n "$work/kept-modes.iso" "$work/control" -o allow_other,default_permissions 2>/dev/null &&
        fuseiso -n "$work/private/disc.iso" "$work/users" -o allow_other,default_permissions 2>/dev/null; then
        check "the mount enforces the recorded modes (another user cannot read a publisher's 0600 movie)" \
            bash -c "$(declare -f other_user_reads); ! other_user_reads '$work/control'"
        check "another user reads the movie and settings and runs the launcher from the disc" \
            bash -c "$(declare -f other_user_reads); other_user_reads '$work/users'"
    else
        skip "fuseiso cannot mount here with allow_other"
    fi
else
    skip "reading the image as another user needs root, fuseiso and setpriv"
fi

# The launcher from the mounted image, as a viewer's drive serves it: on a read-only loop device,
# through the kernel's ISO 9660 driver, or fuseiso where the kernel has none.
mount_image() {
    [ "$(id -u)" -eq 0 ] || return 1
    loop=$(losetup --find --show --read-only "$work/disc.iso" 2>/dev/null) || return 1
    mkdir -p "$work/mnt"
    if mount -t iso9660 -o ro "$loop" "$work/mnt" 2>/dev/null; then
        unmount=umount
    elif command -v fuseiso >/dev/null && fuseiso "$loop" "$work/mnt" 2>/dev/null; then
        unmount="fusermount -u"
    else
        return 1
    fi
    mounted=$work/mnt
}
if mount_image; then
    start_virtual_display
    (cd / && exec sh "$work/mnt/autorun.sh" >/dev/null 2>&1) &
    pids+=($!)
    window=$(window_named "Corvale DivX Launcher" 200)
    check "the launcher starts from the mounted image" test -n "$window"
    if [ -n "$window" ]; then
        launcher=$(xdotool getwindowpid "$window" 2>/dev/null)
        check "... with the image's libraries and font subset" bash -c \
            "grep -q '$work/mnt/lib/libQt6Core.so.6' /proc/$launcher/maps && grep -q '$work/mnt/wqy-microhei-subset.ttc' /proc/$launcher/maps"
        kill "$launcher" 2>/dev/null
        wait_until 5 has_ended "$launcher"
    fi
else
    skip "the image cannot be mounted here (needs root, a loop device, and the kernel's ISO 9660 driver or fuseiso)"
fi

finish
