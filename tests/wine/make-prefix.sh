#!/usr/bin/env bash
# Makes the Wine prefix that the tests of one run copy (wineboot takes 10 to 25 s; a copy, with
# Wine's program files as hard links, well under one), in <folder>/prefix, replacing an older one.
#
#   make-prefix.sh <folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-env.sh"

folder=$1
rm -rf "$folder"
mkdir -p "$folder"
trap 'wine_end' EXIT
unset DISPLAY WAYLAND_DISPLAY
wine_environment "$folder/prefix" "$folder/home"
if ! wine_make_prefix; then
    echo "$0: wineboot could not make a Wine prefix in $folder" >&2
    exit 1
fi
echo "Wine prefix for the tests: $WINEPREFIX"
