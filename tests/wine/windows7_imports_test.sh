#!/usr/bin/env bash
# Launcher.exe starts on Windows 7 SP1: it imports only libraries Windows 7 has, and none of the
# functions that came with Windows 8 or 10 (the loader would refuse to start it, with "The
# procedure entry point ... could not be located"). Those are looked up when the launcher runs
# (src/win32/SystemFunctions.h). Windows 7 itself is not at hand here; this reads the import table.
#
#   windows7_imports_test.sh <Launcher.exe> <mingw objdump>
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../checks.sh"

launcher=$1
objdump=$2
imports=$("$objdump" -p "$launcher") || { echo "cannot read the import table of $launcher"; exit 1; }
# The import table lists each library ("DLL Name: X") and then its functions, one a line.
libraries=$(printf '%s\n' "$imports" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
functions=$(printf '%s\n' "$imports" | awk '/DLL Name:/ { on = 1; next } on && NF >= 3 && $1 ~ /^[0-9a-f]+$/ { print $NF }' | sort -u)
echo "imports: $(echo $libraries)"

check "the import table lists libraries and functions" test -n "$libraries" -a -n "$functions"
# Every library Windows 7 SP1 has in its system folder; never an API set (api-ms-win-*), which
# Windows 7 resolves only in part, nor the universal C runtime, which it lacks without an update.
for library in $libraries; do
    check "$library is a library Windows 7 SP1 has" \
        bash -c '[[ " kernel32.dll user32.dll gdi32.dll advapi32.dll msvcrt.dll shell32.dll ole32.dll comdlg32.dll msimg32.dll " == *" $1 "* ]]' _ "$library"
done
# Functions of Windows 8 and 10 that a program of this kind might use: the scale of a window or
# the system, the scaled frame and metrics, per-monitor awareness, the safe library search, newer
# file and time calls.
newer=(GetDpiForWindow GetDpiForSystem GetDpiForMonitor AdjustWindowRectExForDpi
    GetSystemMetricsForDpi SystemParametersInfoForDpi EnableNonClientDpiScaling
    SetThreadDpiAwarenessContext GetThreadDpiAwarenessContext SetProcessDpiAwarenessContext
    GetWindowDpiAwarenessContext AreDpiAwarenessContextsEqual SetProcessDpiAwareness
    GetAwarenessFromDpiAwarenessContext LogicalToPhysicalPointForPerMonitorDPI
    SetDefaultDllDirectories AddDllDirectory RemoveDllDirectory CreateFile2 CopyFile2
    GetSystemTimePreciseAsFileTime GetCurrentThreadStackLimits WaitOnAddress WakeByAddressSingle
    WakeByAddressAll PrefetchVirtualMemory SetThreadDescription GetThreadDescription
    CreateFileMappingFromApp MapViewOfFileFromApp GetPackageFamilyName)
for function in "${newer[@]}"; do
    check "$function, which Windows 7 lacks, is not imported" \
        bash -c '! grep -qx "$1" <<<"$2"' _ "$function" "$functions"
done
finish
