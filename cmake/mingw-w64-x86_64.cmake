# Builds the Windows launcher with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix): x86-64 only,
# linked statically, so that Launcher.exe and the test programs import nothing but Windows' own
# DLLs. Programs built with it run here under Wine, through the test runner in tests/wine/.
#
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LAUNCHER_MINGW_TRIPLET x86_64-w64-mingw32)
# The posix threading model: std::thread and std::mutex work, through winpthread linked in.
set(CMAKE_C_COMPILER ${LAUNCHER_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LAUNCHER_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${LAUNCHER_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${LAUNCHER_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Built for Windows 7 SP1 and later: the headers declare nothing newer, so nothing newer is
# imported; what Windows 10 adds (per-monitor scales, the safe library search) is looked up when
# it runs (src/win32/SystemFunctions.h).
set(LAUNCHER_WINDOWS_VERSION 0x0601)
add_compile_definitions(_WIN32_WINNT=${LAUNCHER_WINDOWS_VERSION} WINVER=${LAUNCHER_WINDOWS_VERSION})

# The C++ runtime, libgcc and winpthread go into the executable: no DLL lies beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# CTest runs Windows programs under Wine, each in a Wine prefix of its own.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../tests/wine/wine-run.sh")

# The Windows build hands this file on to the libjpeg-turbo it builds (tools/build-libjpeg-win32.sh).
set(LAUNCHER_TOOLCHAIN_FILE "${CMAKE_CURRENT_LIST_FILE}")
