#!/usr/bin/env bash
# Writes a medium folder as an ISO 9660 image for a CD or DVD, laid out for the launcher's start:
# the files a start reads before its window first maps are stored first, one after another, in
# the order they are read (medium-start-order.txt, beside this script), so a drive reads them in
# one sweep instead of seeking for each; everything else follows, smallest first, so the movie and
# any other large file the publisher added come last. Rock Ridge keeps the Unix names and modes
# (autorun.sh and the launcher stay executable); Joliet gives Windows its long names.
#
#   make-iso.sh [--order FILE] [--volid NAME] MEDIUM IMAGE
#
#   --order   the list of files in the order a start reads them (default: medium-start-order.txt)
#   --volid   the disc's name, as desktops show it (default: MOVIE)
#   MEDIUM    the medium's folder (build/medium, or a publisher's folder made from it)
#   IMAGE     the image to write; it is replaced
#
# Needs xorriso. Burn the image with, for example: xorriso -as cdrecord -v dev=/dev/sr0 IMAGE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
order=$here/medium-start-order.txt volid=MOVIE medium="" image=""
while [ $# -gt 0 ]; do
    case $1 in
        --order) order=$2; shift 2 ;;
        --volid) volid=$2; shift 2 ;;
        -*) echo "make-iso.sh: unknown option $1" >&2; exit 2 ;;
        *) if [ -z "$medium" ]; then medium=$1; else image=$1; fi; shift ;;
    esac
done
if [ -z "$medium" ] || [ -z "$image" ]; then
    sed -n '9p' "$0" | sed 's/^# *//' >&2
    exit 2
fi
command -v xorriso >/dev/null || { echo "make-iso.sh: xorriso is needed (Debian: apt-get install xorriso)" >&2; exit 1; }
if [ ! -d "$medium" ]; then
    echo "make-iso.sh: $medium is not a folder" >&2
    exit 1
fi
medium=$(cd "$medium" && pwd)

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
    weights+=(-find "/$path" -exec sort_weight "$weight" --)
    weight=$((weight - 1))
done < "$order"
while IFS= read -r -d '' file; do
    path=${file#"$medium"/}
    [ -z "${listed[$path]:-}" ] || continue
    size=$(stat -c %s "$file")
    weights+=(-find "/$path" -exec sort_weight "$((-1 - size / 2048))" --)
done < <(find "$medium" -type f -print0)

rm -f "$image"
xorriso -report_about WARNING -outdev "stdio:$image" -volid "$volid" -joliet on -rockridge on \
    -map "$medium" / "${weights[@]}" -commit 2>&1 |
    grep -v -e '^xorriso : NOTE' -e '^xorriso [0-9.]* : RockRidge' -e '^$' >&2 || true
[ -s "$image" ] || { echo "make-iso.sh: no image was written" >&2; exit 1; }
