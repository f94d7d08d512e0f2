#!/usr/bin/env bash
# Builds the launcher, puts the demo movie folder beside it, and starts it. Without a display it
# shows the launcher on a virtual one, saves a screenshot to build/launcher.png and ends.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}"
[ -z "${DISPLAY:-}" ] && ensure_packages "${DISPLAY_PACKAGES[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target Launcher -j"$(nproc)"

# The demo folder: settings, cover and system pack. Settings edited in an earlier run are kept.
cp -rn demo/. build/
chmod +x build/System_Pack/systempack
# Earlier runs put the Linux setup here as systempack.exe, a script that Windows would refuse.
if [ "$(head -c 2 build/System_Pack/systempack.exe 2>/dev/null)" = "#!" ]; then
    rm build/System_Pack/systempack.exe
fi

if [ -n "${DISPLAY:-}" ]; then
    exec build/Launcher
fi

echo "No display here: showing the launcher on a virtual display instead."
# The X server picks a display number nobody uses and tells it through a descriptor.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb=$!
launcher=""
trap 'kill $launcher "$xvfb" 2>/dev/null || true; rm -f "$display_file"' EXIT
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.05; done
display=":$(head -n 1 "$display_file")"
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
# The virtual display has no session bus; without this the launcher would have one started that
# outlives this script.
DISPLAY="$display" DBUS_SESSION_BUS_ADDRESS="unix:path=$display_file.no-bus" build/Launcher &
launcher=$!
for _ in $(seq 50); do
    DISPLAY="$display" xdotool search --name "Corvale DivX Launcher" >/dev/null 2>&1 && break
    sleep 0.1
done
sleep 1.5
window=$(DISPLAY="$display" xdotool search --name "Corvale DivX Launcher" | head -n 1)
DISPLAY="$display" import -window root -crop 582x496+200+130 +repage build/launcher.png
echo "Screenshot of the launcher: $(pwd)/build/launcher.png (window $window)"
