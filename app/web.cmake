# The editor as one web page: orvex.html holds the program, its script and
# its picture of the page; it needs no other file beside it.
set(_orvex_web ${PROJECT_SOURCE_DIR}/src/platform/web)
# The shell with the favicon, the icon sprite as a native build's
# orvex-convert made it (ORVEX_ICON_DIR, web.sh); without it, no favicon.
set(_orvex_shell ${CMAKE_CURRENT_BINARY_DIR}/shell.html)
set(_orvex_icon_pngs)
if(ORVEX_ICON_DIR)
  file(GLOB _orvex_icon_pngs ${ORVEX_ICON_DIR}/*x*.png)
endif()
add_custom_command(
  OUTPUT ${_orvex_shell}
  COMMAND ${CMAKE_COMMAND} -DSHELL_IN=${_orvex_web}/shell.html -DSHELL_OUT=${_orvex_shell}
          -DICON_DIR=${ORVEX_ICON_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/WebShell.cmake
  DEPENDS ${_orvex_web}/shell.html ${PROJECT_SOURCE_DIR}/cmake/WebShell.cmake ${_orvex_icon_pngs}
  VERBATIM)
add_custom_target(orvex_web_shell DEPENDS ${_orvex_shell})
# The page turns PNGs into sprites with the converter's colour code, which
# needs no libpng.
add_executable(orvex-web orvex_web.cpp web_png.cpp ${PROJECT_SOURCE_DIR}/src/convert/sprite_image.cpp)
target_link_libraries(orvex-web PRIVATE orvex_web)
add_dependencies(orvex-web orvex_web_shell)
set_target_properties(orvex-web PROPERTIES OUTPUT_NAME orvex SUFFIX .html)
target_link_options(orvex-web PRIVATE
  -sASYNCIFY=1
  -sASYNCIFY_STACK_SIZE=65536
  -sSINGLE_FILE=1
  -sMINIFY_HTML=0
  -sALLOW_MEMORY_GROWTH=1
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sENVIRONMENT=web
  -lidbfs.js
  --shell-file=${_orvex_shell}
  --pre-js=${_orvex_web}/page.js)
set_property(TARGET orvex-web APPEND PROPERTY LINK_DEPENDS ${_orvex_shell} ${_orvex_web}/page.js)
