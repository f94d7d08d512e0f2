#!/usr/bin/env bash
# Lays out the medium kit: the medium without the demo's movie, cover, title and system pack,
# with an empty settings file, for a publisher to finish with the launcher's editor (on Windows
# too) or with movie-launcher-medium. The installed command copies the same folder.
#
#   make-kit.sh --medium DIR --font FILE --subsetter FILE --tool FILE [--zip FILE] OUT
#
#   --medium     the medium laid out by make-medium.sh (with the demo)
#   --font       the window font, of which the kit's subset is cut (the window texts alone)
#   --subsetter  the build's font_subset
#   --tool       the build's medium_tool, which writes autorun.inf
#   --zip        also pack the kit into this zip file, files at its root, as they go onto a stick
#   OUT          the kit's folder; it is replaced once the new one is complete
set -euo pipefail
medium="" font="" subsetter="" tool="" zip="" out=""
while [ $# -gt 0 ]; do
    case $1 in
        --medium) medium=$2; shift 2 ;;
        --font) font=$2; shift 2 ;;
        --subsetter) subsetter=$2; shift 2 ;;
        --tool) tool=$2; shift 2 ;;
        --zip) zip=$2; shift 2 ;;
        -*) echo "make-kit.sh: unknown option $1" >&2; exit 2 ;;
        *) out=$1; shift ;;
    esac
done
if [ -z "$medium" ] || [ -z "$font" ] || [ -z "$subsetter" ] || [ -z "$tool" ] || [ -z "$out" ]; then
    sed -n '6p' "$0" | sed 's/^# *//' >&2
    exit 2
fi

mkdir -p "$(dirname "$out")"
staging=$(mktemp -d "$out.new.XXXXXX") && chmod 755 "$staging"
trap 'rm -rf "$staging"' EXIT
# Everything of the medium but the demo's own files: those are the publisher's to bring.
cp -R -- "$medium/." "$staging/"
rm -f -- "$staging/Launcher.ini" "$staging/cover.jpg" "$staging/movie.avi" \
    "$staging/System_Pack/systempack" "$staging/System_Pack/systempack.exe"
mkdir -p "$staging/System_Pack"
: > "$staging/Launcher.ini"
chmod 644 "$staging/Launcher.ini"
"$subsetter" "$font" "$staging/Launcher.ini" "$staging/wqy-microhei-subset.ttc" >/dev/null
if [ -f "$staging/Launcher.exe" ]; then
    "$tool" autorun "$staging/Launcher.ini" "$staging/autorun.inf"
    chmod 644 "$staging/autorun.inf"
fi

if [ -n "$zip" ]; then
    rm -f -- "$zip.new"
    (cd "$staging" && find . -mindepth 1 -maxdepth 1 -printf '%P\n' | LC_ALL=C sort |
        xargs cmake -E tar cf "$zip.new" --format=zip --)
    mv -f -- "$zip.new" "$zip"
fi
[ ! -e "$out" ] || rm -rf -- "$out"
mv -T -- "$staging" "$out"
