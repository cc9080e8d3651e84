# The editor as one web page: orvex.html holds the program, its script and
# its picture of the page; it needs no other file beside it. The compiler
# writes the script and the wasm (orvex.js, orvex.wasm); make_page.mjs puts
# them into the page.
set(_orvex_web ${PROJECT_SOURCE_DIR}/src/backends/web)
# The page reads PNGs with the converter's reader and colour code, which
# need no libpng, and checks the files it takes in by the program's rules.
add_executable(orvex-web orvex_web.cpp web_png.cpp web_rules.cpp)
target_link_libraries(orvex-web PRIVATE orvex_web orvex_script orvex_shell orvex_files orvex_image)
set_target_properties(orvex-web PROPERTIES OUTPUT_NAME orvex SUFFIX .js)
target_link_options(orvex-web PRIVATE
  -sASYNCIFY=1
  -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sENVIRONMENT=web
  -lidbfs.js)
# The page: the shell, the favicon and touch icon (the icon sprite as a native build's
# orvex-convert made it, ORVEX_ICON_DIR, web.sh; without it, none), the
# page's script (page/*.js, bundled by esbuild), the program's script and
# its wasm.
find_program(ORVEX_NODE NAMES node nodejs REQUIRED)
find_program(ORVEX_ESBUILD esbuild)
if(NOT ORVEX_ESBUILD)
  message(FATAL_ERROR "esbuild not found: install the Debian package esbuild")
endif()
file(GLOB _orvex_page_modules CONFIGURE_DEPENDS ${_orvex_web}/page/*.js)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/page.js
  COMMAND ${ORVEX_ESBUILD} ${_orvex_web}/page/start.js --bundle --format=iife --minify --target=es2022
          --log-level=warning --outfile=${CMAKE_CURRENT_BINARY_DIR}/page.js
  DEPENDS ${_orvex_page_modules}
  VERBATIM)
set(_orvex_icon_pngs)
if(ORVEX_ICON_DIR)
  file(GLOB _orvex_icon_pngs ${ORVEX_ICON_DIR}/*.png)
endif()
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/orvex.html
  COMMAND ${ORVEX_NODE} ${_orvex_web}/make_page.mjs ${_orvex_web}/shell.html ${CMAKE_CURRENT_BINARY_DIR}/page.js
          $<TARGET_FILE:orvex-web> $<TARGET_FILE_DIR:orvex-web>/orvex.wasm ${CMAKE_CURRENT_BINARY_DIR}/orvex.html
          ${ORVEX_ICON_DIR}
  DEPENDS orvex-web ${_orvex_web}/make_page.mjs ${CMAKE_CURRENT_BINARY_DIR}/page.js ${_orvex_web}/shell.html
          ${_orvex_icon_pngs}
  VERBATIM)
add_custom_target(orvex-page ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/orvex.html)
