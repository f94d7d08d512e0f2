#!/bin/sh
# Starts the movie launcher from the root of this disc or stick. Desktops that follow the
# freedesktop "autostart of applications after mount" convention offer to run this file when the
# medium is mounted; it can also be run by hand from any folder: sh /media/DISC/autorun.sh
#
# A medium mounted without execute permission (a FAT stick mounted with "showexec" or "noexec")
# cannot start programs. The launcher is then run from a copy in the user's private runtime
# folder, beside links to everything on the medium, so it finds its settings, cover and movie as
# usual, and settings saved in its editor go to the medium's Launcher.ini.

medium=$(cd "$(dirname "$0")" && pwd -P) || exit 1

if [ -x "$medium/Launcher" ]; then
    exec "$medium/Launcher"
fi

base=${XDG_RUNTIME_DIR:-${TMPDIR:-/tmp}}
mirror=$(mktemp -d "$base/movie-launcher.XXXXXX") || exit 1
trap 'rm -rf "$mirror"' EXIT HUP INT TERM
for entry in "$medium"/* "$medium"/.[!.]*; do
    [ -e "$entry" ] || [ -L "$entry" ] || continue
    [ "$(basename "$entry")" = "Launcher" ] && continue
    ln -s "$entry" "$mirror/"
done
cp "$medium/Launcher" "$mirror/Launcher" && chmod 700 "$mirror/Launcher" || exit 1
"$mirror/Launcher"
