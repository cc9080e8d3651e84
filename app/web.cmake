# The editor as one web page: orvex.html holds the program, its script and
# its picture of the page; it needs no other file beside it.
set(_orvex_web ${PROJECT_SOURCE_DIR}/src/platform/web)
# The page turns PNGs into sprites with the converter's colour code, which
# needs no libpng.
add_executable(orvex-web orvex_web.cpp web_png.cpp ${PROJECT_SOURCE_DIR}/src/convert/sprite_image.cpp)
target_link_libraries(orvex-web PRIVATE orvex_web)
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
  --shell-file=${_orvex_web}/shell.html
  --pre-js=${_orvex_web}/page.js)
set_property(TARGET orvex-web APPEND PROPERTY LINK_DEPENDS ${_orvex_web}/shell.html ${_orvex_web}/page.js)
