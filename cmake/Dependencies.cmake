# Every outside dependency comes from a Debian package; each failure names it.
# The web page needs none of them.
if(EMSCRIPTEN)
  return()
endif()
find_package(PkgConfig REQUIRED)

find_package(PNG)
if(NOT PNG_FOUND)
  message(FATAL_ERROR "libpng not found: install the Debian package libpng-dev")
endif()

find_package(ZLIB)
if(NOT ZLIB_FOUND)
  message(FATAL_ERROR "zlib not found: install the Debian package zlib1g-dev")
endif()

find_package(GIF)
if(NOT GIF_FOUND)
  message(FATAL_ERROR "giflib not found: install the Debian package libgif-dev")
endif()

if(ORVEX_DESKTOP)
  pkg_check_modules(SDL2 IMPORTED_TARGET sdl2)
  if(NOT SDL2_FOUND)
    message(FATAL_ERROR "SDL2 not found: install the Debian package libsdl2-dev")
  endif()
  # Only to learn that the X display is gone, which SDL does not report.
  find_package(X11)
  if(NOT X11_FOUND)
    message(FATAL_ERROR "Xlib not found: install the Debian package libx11-dev")
  endif()
endif()

if(ORVEX_TESTS)
  find_package(GTest)
  if(NOT GTest_FOUND)
    message(FATAL_ERROR "GoogleTest not found: install the Debian package libgtest-dev")
  endif()
endif()

if(ORVEX_BENCH AND NOT ORVEX_SANITIZE)
  find_package(benchmark)
  if(NOT benchmark_FOUND)
    message(FATAL_ERROR "Google Benchmark not found: install the Debian package libbenchmark-dev")
  endif()
endif()
