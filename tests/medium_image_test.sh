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
mounted="" unmount="" loop=""
end_image_test() {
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
