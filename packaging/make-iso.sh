#!/usr/bin/env bash
# Writes a medium folder as an ISO 9660 image for a CD or DVD, laid out for the launcher's start:
# the files a start reads before its window first maps are stored first, one after another, in
# the order they are read (medium-start-order.txt, beside this script), so a drive reads them in
# one sweep instead of seeking for each; everything else follows, smallest first, so the movie and
# any other large file the publisher added come last. Rock Ridge keeps the Unix names and marks
# programs (autorun.sh and the launcher) executable; Joliet gives Windows its long names. The disc
# is read by viewers the publisher never met: every file is recorded as owned by root, readable by
# everyone, and runnable by everyone where anyone could run it, whatever the publisher's umask
# left on the folder (a movie at 0600 would refuse every other user). Disc images in the folder
# (an earlier one made into it, say) are left out, and the image is written beside its place and
# renamed over it only once it is whole, so a failed run leaves the earlier image as it was.
#
#   make-iso.sh [--order FILE] [--tool FILE] [--label TEXT] [--volid NAME] MEDIUM IMAGE
#
#   --order   the list of files in the order a start reads them (default: medium-start-order.txt)
#   --tool    the medium_tool that takes the disc's labels from the title in MEDIUM/Launcher.ini
#             (default: the one beside this script, where there is one): the ISO 9660 volume ID
#             within its 32 characters out of A-Z, 0-9 and _, and Joliet's, which Windows and
#             Linux desktops show, with the title's own characters
#   --label   the text the labels are taken from instead of the title
#   --volid   the ISO 9660 volume ID as it is (default: from the title, else MOVIE)
#   MEDIUM    the medium's folder (build/medium, or a publisher's folder made from it)
#   IMAGE     the image to write; it is replaced once the new one is whole. It may lie in MEDIUM.
#
# Needs xorriso. Burn the image with, for example: xorriso -as cdrecord -v dev=/dev/sr0 IMAGE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
order=$here/medium-start-order.txt volid="" medium="" image="" tool="" label=""
[ -x "$here/medium_tool" ] && tool=$here/medium_tool
while [ $# -gt 0 ]; do
    case $1 in
        --order) order=$2; shift 2 ;;
        --tool) tool=$2; shift 2 ;;
        --label) label=$2; shift 2 ;;
        --volid) volid=$2; shift 2 ;;
        -*) echo "make-iso.sh: unknown option $1" >&2; exit 2 ;;
        *) if [ -z "$medium" ]; then medium=$1; else image=$1; fi; shift ;;
    esac
done
if [ -z "$medium" ] || [ -z "$image" ]; then
    sed -n '14p' "$0" | sed 's/^# *//' >&2
    exit 2
fi
command -v xorriso >/dev/null || { echo "make-iso.sh: xorriso is needed (Debian: apt-get install xorriso)" >&2; exit 1; }
if [ ! -d "$medium" ]; then
    echo "make-iso.sh: $medium is not a folder" >&2
    exit 1
fi
medium=$(cd "$medium" && pwd)
if [ -z "$volid" ] && [ -n "$tool" ]; then
    volid=$("$tool" labels "$medium/Launcher.ini" "$label" | sed -n 's/^iso=//p')
fi
[ -n "$volid" ] || volid=MOVIE

# Disc images are never part of a disc: an earlier image made into the medium's folder, or the one
# being written there. Matched in any letter case, as a FAT stick or Windows may spell it.
is_image() {
    case $1 in *.[iI][sS][oO]) return 0 ;; esac
    return 1
}

# The weights xorriso sorts file data by, higher first: the files of the start in their order,
# then every other file by its size, the largest last. A listed file the medium lacks (the
# other system's launcher on a medium made for one) is skipped.
declare -A listed=()
weights=()
weight=2000000000
while IFS= read -r line; do
    path=${line%%#*}
    path=$(printf '%s' "$path" | sed 's/[[:space:]]*$//')
    [ -n "$path" ] || continue
    [ -z "${listed[$path]:-}" ] || continue
    listed[$path]=1
    [ -f "$medium/$path" ] && [ ! -L "$medium/$path" ] || continue
    ! is_image "$path" || continue
    weights+=(-find "/$path" -exec sort_weight "$weight" --)
    weight=$((weight - 1))
done < "$order"
while IFS= read -r -d '' file; do
    path=${file#"$medium"/}
    [ -z "${listed[$path]:-}" ] || continue
    ! is_image "$path" || continue
    size=$(stat -c %s "$file")
    weights+=(-find "/$path" -exec sort_weight "$((-1 - size / 2048))" --)
done < <(find "$medium" -type f -print0)

# Rock Ridge attributes as "mkisofs -r" rationalises them (owner and group 0, read for all, run for
# all where anyone may run, no set-id bits), with the owner's write kept: a viewer's copy of the
# disc's files (autorun.sh copies the launcher where the mount forbids running it) stays theirs to
# remove. The new image is written under a name of its own beside the old one (an image's name, so
# that it is left out too when that folder is the medium's) and takes the old one's place when it
# is whole.
partial=$(mktemp --tmpdir="$(dirname "$image")" .make-iso.XXXXXX.iso)
trap 'rm -f "$partial"' EXIT
xorriso -report_about WARNING -outdev "stdio:$partial" -volid "$volid" \
    -joliet on -rockridge on -not_leaf '*.[iI][sS][oO]' -map "$medium" / \
    -find / -exec mkisofs_r -- -find / -exec chmod u+w -- "${weights[@]}" -commit 2>&1 |
    grep -v -e '^xorriso : NOTE' -e '^xorriso [0-9.]* : RockRidge' -e '^$' >&2 || true
[ -s "$partial" ] || { echo "make-iso.sh: no image was written" >&2; exit 1; }
# xorriso gives Joliet the ISO 9660 volume ID; the title's own characters go there instead.
if [ -n "$tool" ]; then
    "$tool" joliet "$partial" "$medium/Launcher.ini" "$label"
fi
# mktemp made it private; the image gets the mode any new file of this user's gets.
chmod "$(printf '%o' $((0666 & ~0$(umask))))" "$partial"
mv -f "$partial" "$image"
