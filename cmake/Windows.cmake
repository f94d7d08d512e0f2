# The Windows launcher: Launcher.exe over the same core as the Linux one, with the Win32 API and
# no Qt, built with mingw-w64 (cmake/mingw-w64-x86_64.cmake) and tested under Wine.

# No Qt here: nothing for its code generators to do.
set(CMAKE_AUTOMOC OFF)
set(CMAKE_AUTOUIC OFF)
set(CMAKE_AUTORCC OFF)

# The Windows version built for (_WIN32_WINNT, WINVER) is the toolchain file's.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)

# libjpeg-turbo, built statically from Debian's source into this build tree the first time.
set(LAUNCHER_WIN32_JPEG "${CMAKE_BINARY_DIR}/libjpeg-turbo")
if(NOT EXISTS "${LAUNCHER_WIN32_JPEG}/lib/libjpeg.a")
  if(NOT LAUNCHER_TOOLCHAIN_FILE)
    message(FATAL_ERROR "Configure the Windows build with -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake")
  endif()
  execute_process(COMMAND bash "${PROJECT_SOURCE_DIR}/tools/build-libjpeg-win32.sh"
                          "${LAUNCHER_WIN32_JPEG}" "${CMAKE_BINARY_DIR}/libjpeg-turbo-build"
                          "${LAUNCHER_TOOLCHAIN_FILE}"
                  RESULT_VARIABLE jpeg_result)
  if(NOT jpeg_result EQUAL 0)
    message(FATAL_ERROR "libjpeg-turbo for Windows could not be built (see above)")
  endif()
endif()
add_library(JPEG::JPEG STATIC IMPORTED)
set_target_properties(JPEG::JPEG PROPERTIES
  IMPORTED_LOCATION "${LAUNCHER_WIN32_JPEG}/lib/libjpeg.a"
  INTERFACE_INCLUDE_DIRECTORIES "${LAUNCHER_WIN32_JPEG}/include")

# The launcher's own logic and this system's services, as in the Linux build but without Qt.
add_library(launcher_platform STATIC ${LAUNCHER_PORTABLE_PLATFORM_SOURCES}
  src/platform/win32/CodePage950.cpp
  src/platform/win32/Files.cpp
  src/platform/win32/ProgramFolder.cpp
  src/platform/win32/ShellOpen.cpp)
# The headers of src/platform/win32 are the platform layer's own: nothing above it sees them.
target_include_directories(launcher_platform PUBLIC src/platform PRIVATE src/platform/win32)
target_link_libraries(launcher_platform PUBLIC JPEG::JPEG advapi32)

add_library(launcher_core STATIC ${LAUNCHER_CORE_SOURCES})
target_include_directories(launcher_core PUBLIC src/core)
target_link_libraries(launcher_core PUBLIC launcher_platform)

# The pictures, gzip-compressed for the resources: 6 MB of bitmaps become 0.2 MB.
set(LAUNCHER_PICTURES skin btn_powerdvd btn_gdivx btn_wmp btn_systempack btn_iniedit close)
set(picture_files)
foreach(name ${LAUNCHER_PICTURES})
  list(APPEND picture_files ${name}.bmp ${name}@2x.bmp)
endforeach()
list(APPEND picture_files logo.jpg logo@2x.jpg)
set(compressed_pictures)
foreach(file ${picture_files})
  set(compressed "${CMAKE_BINARY_DIR}/pictures/${file}.gz")
  add_custom_command(OUTPUT "${compressed}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/pictures"
    COMMAND gzip -9 -n -c "${PROJECT_SOURCE_DIR}/assets/${file}" > "${compressed}"
    DEPENDS "${PROJECT_SOURCE_DIR}/assets/${file}" VERBATIM)
  list(APPEND compressed_pictures "${compressed}")
endforeach()
configure_file(src/win32/Version.h.in "${CMAKE_BINARY_DIR}/generated/Version.h" @ONLY)
set_source_files_properties(src/win32/Launcher.rc PROPERTIES
  OBJECT_DEPENDS "${compressed_pictures};${PROJECT_SOURCE_DIR}/src/win32/Launcher.manifest;${PROJECT_SOURCE_DIR}/assets/icon.ico")

find_library(LAUNCHER_ZLIB NAMES libz.a REQUIRED)

# The windows: TForm1, TForm2 and what they share.
add_library(launcher_forms STATIC
  src/win32/Application.cpp
  src/win32/Fonts.cpp
  src/win32/Pictures.cpp
  src/win32/SystemFunctions.cpp
  src/win32/Screens.cpp
  src/win32/TextDrawing.cpp
  src/win32/LauncherMainForm/LauncherMainForm.cpp
  src/win32/IniEditForm/IniEditForm.cpp)
target_include_directories(launcher_forms PUBLIC src/win32 src/win32/LauncherMainForm
                           src/win32/IniEditForm)
# Only KnownDLLs, which Windows takes from its own folder whatever lies beside the launcher (see
# tests/wine/dll_search_wine.sh): gdi32 has the blends of msimg32 as GdiAlphaBlend and
# GdiTransparentBlt.
target_link_libraries(launcher_forms PUBLIC launcher_core "${LAUNCHER_ZLIB}" gdi32 user32)

add_executable(Launcher WIN32 src/win32/main.cpp src/win32/Launcher.rc)
target_include_directories(Launcher PRIVATE src/win32 "${CMAKE_BINARY_DIR}/pictures"
                           "${PROJECT_SOURCE_DIR}/assets" "${CMAKE_BINARY_DIR}/generated")
target_link_libraries(Launcher PRIVATE launcher_forms)
target_link_options(Launcher PRIVATE -municode)
set_target_properties(Launcher PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
# The demo's system pack setup (System_Pack\systempack.exe on the medium): a message box, without
# the C runtime, importing only kernel32 and user32.
add_executable(systempack WIN32 tools/systempack/main.c)
target_compile_options(systempack PRIVATE -ffreestanding -fno-stack-protector)
# Stripped as it is built: the medium and the installed demo carry this very file.
target_link_options(systempack PRIVATE -nostdlib -nostartfiles -Wl,--entry,systemPackEntry -s)
target_link_libraries(systempack PRIVATE kernel32 user32)
set_target_properties(systempack PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
# The floor of the start-up benchmark (tools/bench_wine.sh).
add_executable(bare_window EXCLUDE_FROM_ALL WIN32 tools/bench_wine/bare_window.cpp)
target_link_options(bare_window PRIVATE -municode)
set_target_properties(bare_window PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
# The window font lies beside the executable, as on the medium.
find_file(LAUNCHER_FONT_FILE wqy-microhei.ttc
          PATHS /usr/share/fonts/truetype/wqy /usr/share/fonts/wqy-microhei NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
add_custom_command(TARGET Launcher POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${LAUNCHER_FONT_FILE}" "${CMAKE_BINARY_DIR}/wqy-microhei.ttc"
  VERBATIM)

if(LAUNCHER_TESTS)
  enable_testing()
  # One Wine prefix per run of the tests, made by wineboot; each test runs in a copy of its own.
  # The end-to-end tests each have their own prefix and virtual display, and drive only their own
  # windows; they wait on Wine far more than they compute. So the longest, launcher_wine, runs
  # beside the others, which take their turns among themselves: never more than two at once.
  set(LAUNCHER_WINE_TEMPLATE "${CMAKE_BINARY_DIR}/wine-template")
  add_test(NAME wine_prefix
           COMMAND bash "${PROJECT_SOURCE_DIR}/tests/wine/make-prefix.sh" "${LAUNCHER_WINE_TEMPLATE}")
  set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
  set(LAUNCHER_WINE_TEST_ENVIRONMENT "LAUNCHER_WINE_TEMPLATE=${LAUNCHER_WINE_TEMPLATE}/prefix")

  # The core's cases, the same programs as in the Linux build, run under Wine: the same settings
  # files must give the same bytes on both systems.
  if(TARGET launcher_core)
    set(LAUNCHER_TEST_DATA_DIR "${PROJECT_SOURCE_DIR}/tests/data")
    set(LAUNCHER_CORE_TEST_PROPERTIES FIXTURES_REQUIRED wine
        ENVIRONMENT "${LAUNCHER_WINE_TEST_ENVIRONMENT}")
    add_subdirectory(tests/core "${CMAKE_BINARY_DIR}/tests/core")
    # What Windows itself decides for the platform layer: attributes, sharing, devices, the shell.
    add_executable(tst_win32_platform tests/win32/tst_win32_platform.cpp)
    target_link_libraries(tst_win32_platform PRIVATE launcher_coretest ole32)
    # It starts the recording player of the end-to-end tests as a player.
    target_compile_definitions(tst_win32_platform PRIVATE
                               LAUNCHER_RECORD_START="${CMAKE_BINARY_DIR}/tests/record_start.exe")
    add_dependencies(tst_win32_platform record_start)
    # It checks the platform layer's own handles too.
    target_include_directories(tst_win32_platform PRIVATE "${PROJECT_SOURCE_DIR}/src/platform/win32")
    add_test(NAME tst_win32_platform COMMAND tst_win32_platform)
    set_tests_properties(tst_win32_platform PROPERTIES TIMEOUT 300 ${LAUNCHER_CORE_TEST_PROPERTIES})
    # The text the launcher draws itself, with the window font from the build folder.
    add_executable(tst_win32_text tests/win32/tst_win32_text.cpp)
    target_link_libraries(tst_win32_text PRIVATE launcher_coretest launcher_forms)
    target_compile_definitions(tst_win32_text PRIVATE LAUNCHER_FONT_FILE="Z:${LAUNCHER_FONT_FILE}")
    add_test(NAME tst_win32_text COMMAND tst_win32_text)
    set_tests_properties(tst_win32_text PROPERTIES TIMEOUT 120 ${LAUNCHER_CORE_TEST_PROPERTIES})
    # Saves under Wine: killed half-way, through two spellings of one file, and beside the Linux
    # build's saver on the same file (tests/support/ini_saver.cpp, built for both systems).
    add_executable(ini_saver tests/support/ini_saver.cpp)
    target_link_libraries(ini_saver PRIVATE launcher_core)
    set_target_properties(ini_saver PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    set(LAUNCHER_LINUX_SAVER "${PROJECT_SOURCE_DIR}/build/tests/ini_saver" CACHE FILEPATH
        "The Linux build's saver, run beside the Windows one on the same file")
    add_test(NAME wine_saves
             COMMAND bash "${PROJECT_SOURCE_DIR}/tests/wine/saves_test.sh" "$<TARGET_FILE:ini_saver>"
                     "${LAUNCHER_LINUX_SAVER}")
    set_tests_properties(wine_saves PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 1200 RESOURCE_LOCK wine_end_to_end
                         SKIP_RETURN_CODE 77 ENVIRONMENT "${LAUNCHER_WINE_TEST_ENVIRONMENT}")
  endif()

  # The settings file the Windows launcher saves, read back by Windows' own profile functions
  # under an English and a Chinese code page.
  if(TARGET launcher_core)
    add_executable(settings_probe tests/wine/settings_probe.cpp)
    target_link_libraries(settings_probe PRIVATE launcher_core)
    target_link_options(settings_probe PRIVATE -municode)
    set_target_properties(settings_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    add_test(NAME windows_settings
             COMMAND bash "${PROJECT_SOURCE_DIR}/tests/wine/windows_settings_test.sh"
                     "$<TARGET_FILE:settings_probe>")
    set_tests_properties(windows_settings PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300
                         ENVIRONMENT "${LAUNCHER_WINE_TEST_ENVIRONMENT}")
  endif()

  # What the Windows end-to-end test reads the windows with, and starts as players.
  add_executable(window_text tests/wine/window_text.cpp)
  add_executable(record_start tests/wine/record_start.cpp)
  add_executable(replace_resource tests/wine/replace_resource.cpp)
  foreach(helper window_text record_start replace_resource)
    target_link_options(${helper} PRIVATE -municode)
    set_target_properties(${helper} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  endforeach()

  # The libjpeg-turbo built here decodes to the very pixels of the Linux build's.
  add_test(NAME win32_jpeg_pixels
           COMMAND bash "${PROJECT_SOURCE_DIR}/tests/wine/jpeg_pixels_test.sh"
                   "${LAUNCHER_WIN32_JPEG}/bin/djpeg.exe" "${PROJECT_SOURCE_DIR}/demo/cover.jpg"
                   "${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/jpeg")
  set_tests_properties(win32_jpeg_pixels PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300
                       ENVIRONMENT "${LAUNCHER_WINE_TEST_ENVIRONMENT}")
endif()

# No library beside a copy of Launcher.exe is loaded into it: its import table, and libraries of
# every name it loads planted beside it under Wine with native libraries preferred.
if(LAUNCHER_TESTS AND TARGET Launcher)
  find_program(LAUNCHER_MINGW_OBJDUMP ${LAUNCHER_MINGW_TRIPLET}-objdump REQUIRED)
  add_test(NAME dll_search_wine
           COMMAND bash "${PROJECT_SOURCE_DIR}/tests/wine/dll_search_wine.sh" "$<TARGET_FILE:Launcher>"
                   "${CMAKE_BINARY_DIR}/tests" "${CMAKE_C_COMPILER}"
                   "${PROJECT_SOURCE_DIR}/tests/wine/planted_dll.c" "${LAUNCHER_MINGW_OBJDUMP}")
  set_tests_properties(dll_search_wine PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300 RESOURCE_LOCK wine_end_to_end
                       ENVIRONMENT "${LAUNCHER_WINE_TEST_ENVIRONMENT}")
endif()

# Launcher.exe starts on Windows 7 SP1: no library or function newer than it is imported.
if(LAUNCHER_TESTS AND TARGET Launcher)
  add_test(NAME windows7_imports
           COMMAND bash "${PROJECT_SOURCE_DIR}/tests/wine/windows7_imports_test.sh"
                   "$<TARGET_FILE:Launcher>" "${LAUNCHER_MINGW_OBJDUMP}")
  set_tests_properties(windows7_imports PROPERTIES TIMEOUT 60)
  # So does the demo's system pack setup.
  add_test(NAME systempack_windows7_imports
           COMMAND bash "${PROJECT_SOURCE_DIR}/tests/wine/windows7_imports_test.sh"
                   "$<TARGET_FILE:systempack>" "${LAUNCHER_MINGW_OBJDUMP}")
  set_tests_properties(systempack_windows7_imports PROPERTIES TIMEOUT 60)
endif()

# The real Launcher.exe under Wine on a virtual X display.
if(LAUNCHER_TESTS AND TARGET Launcher)
  add_test(NAME launcher_wine
           COMMAND bash "${PROJECT_SOURCE_DIR}/tests/e2e/launcher_wine.sh" "$<TARGET_FILE:Launcher>"
                   "${CMAKE_BINARY_DIR}/tests" "${CMAKE_BINARY_DIR}/e2e")
  set_tests_properties(launcher_wine PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 900
                       RESOURCE_LOCK wine_end_to_end_long
                       ENVIRONMENT "${LAUNCHER_WINE_TEST_ENVIRONMENT}")
  # The same at 96, 120, 144, 168 and 192 dpi and on screens smaller than its windows, a change of
  # scale, its icon, and its first frames on the screen.
  add_test(NAME launcher_wine_screens
           COMMAND bash "${PROJECT_SOURCE_DIR}/tests/e2e/launcher_wine_screens.sh"
                   "$<TARGET_FILE:Launcher>" "${CMAKE_BINARY_DIR}/tests" "${CMAKE_BINARY_DIR}/e2e")
  set_tests_properties(launcher_wine_screens PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 900
                       RESOURCE_LOCK wine_end_to_end ENVIRONMENT "${LAUNCHER_WINE_TEST_ENVIRONMENT}")
endif()

# The same through the keyboard, with bad files at start, and a start that fails.
if(LAUNCHER_TESTS AND TARGET Launcher)
  add_test(NAME launcher_wine_keys
           COMMAND bash "${PROJECT_SOURCE_DIR}/tests/e2e/launcher_wine_keys.sh" "$<TARGET_FILE:Launcher>"
                   "${CMAKE_BINARY_DIR}/tests" "${CMAKE_BINARY_DIR}/e2e")
  set_tests_properties(launcher_wine_keys PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 600 RESOURCE_LOCK wine_end_to_end
                       ENVIRONMENT "${LAUNCHER_WINE_TEST_ENVIRONMENT}")
endif()

# The medium the Linux build lays out (with this build's Launcher.exe, see tools/medium.sh) starts
# under Wine as it is. Skipped where there is no such medium.
set(LAUNCHER_LINUX_MEDIUM "${PROJECT_SOURCE_DIR}/build/medium" CACHE PATH
    "The medium folder of the Linux build, tried under Wine")
if(LAUNCHER_TESTS AND TARGET Launcher)
  add_test(NAME medium_wine
           COMMAND bash "${PROJECT_SOURCE_DIR}/tests/e2e/medium_wine.sh" "${LAUNCHER_LINUX_MEDIUM}"
                   "${CMAKE_BINARY_DIR}/tests" "${LAUNCHER_LINUX_MEDIUM}/../tests/profile_probe.exe")
  set_tests_properties(medium_wine PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300 RESOURCE_LOCK wine_end_to_end
                       SKIP_RETURN_CODE 77 ENVIRONMENT "${LAUNCHER_WINE_TEST_ENVIRONMENT}")
endif()

# The medium kit of the Linux build (build/movie-launcher-kit.zip), unpacked and finished with
# this build's Launcher.exe's editor under Wine, as a publisher with only Windows does. Skipped
# where there is no such kit.
set(LAUNCHER_LINUX_KIT "${PROJECT_SOURCE_DIR}/build/movie-launcher-kit.zip" CACHE FILEPATH
    "The medium kit of the Linux build, finished under Wine")
if(LAUNCHER_TESTS AND TARGET Launcher)
  add_test(NAME kit_wine
           COMMAND bash "${PROJECT_SOURCE_DIR}/tests/e2e/kit_wine.sh" "${LAUNCHER_LINUX_KIT}"
                   "${CMAKE_BINARY_DIR}/tests" "${PROJECT_SOURCE_DIR}/demo")
  set_tests_properties(kit_wine PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300 RESOURCE_LOCK wine_end_to_end
                       SKIP_RETURN_CODE 77 ENVIRONMENT "${LAUNCHER_WINE_TEST_ENVIRONMENT}")
endif()
