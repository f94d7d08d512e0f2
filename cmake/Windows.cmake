# The Windows launcher: Launcher.exe over the same core as the Linux one, with the Win32 API and
# no Qt, built with mingw-w64 (cmake/mingw-w64-x86_64.cmake) and tested under Wine.

# No Qt here: nothing for its code generators to do.
set(CMAKE_AUTOMOC OFF)
set(CMAKE_AUTOUIC OFF)
set(CMAKE_AUTORCC OFF)

add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00
                        WINVER=0x0A00)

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

if(LAUNCHER_TESTS)
  enable_testing()
  # One Wine prefix per run of the tests, made by wineboot; each test runs in a copy of its own.
  set(LAUNCHER_WINE_TEMPLATE "${CMAKE_BINARY_DIR}/wine-template")
  add_test(NAME wine_prefix
           COMMAND bash "${PROJECT_SOURCE_DIR}/tests/wine/make-prefix.sh" "${LAUNCHER_WINE_TEMPLATE}")
  set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
  set(LAUNCHER_WINE_TEST_ENVIRONMENT "LAUNCHER_WINE_TEMPLATE=${LAUNCHER_WINE_TEMPLATE}/prefix")

  # The libjpeg-turbo built here decodes to the very pixels of the Linux build's.
  add_test(NAME win32_jpeg_pixels
           COMMAND bash "${PROJECT_SOURCE_DIR}/tests/wine/jpeg_pixels_test.sh"
                   "${LAUNCHER_WIN32_JPEG}/bin/djpeg.exe" "${PROJECT_SOURCE_DIR}/demo/cover.jpg"
                   "${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/jpeg")
  set_tests_properties(win32_jpeg_pixels PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300
                       ENVIRONMENT "${LAUNCHER_WINE_TEST_ENVIRONMENT}")
endif()
