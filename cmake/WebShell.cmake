# Writes the web page's shell (SHELL_IN to SHELL_OUT) with the ORVEX icon as
# its favicon: the PNGs in ICON_DIR (NNxNN.png) as data addresses.
#   cmake -DSHELL_IN=... -DSHELL_OUT=... [-DICON_DIR=...] -P WebShell.cmake
file(READ "${SHELL_IN}" shell)
set(links "")
if(ICON_DIR)
  file(GLOB icons "${ICON_DIR}/*x*.png")
  list(SORT icons)
  foreach(icon ${icons})
    get_filename_component(size "${icon}" NAME_WE)
    file(READ "${icon}" bytes HEX)
    string(REGEX REPLACE "(..)" "%\\1" escaped "${bytes}")
    string(APPEND links "<link rel=\"icon\" type=\"image/png\" sizes=\"${size}\" href=\"data:image/png,${escaped}\">\n")
  endforeach()
endif()
string(REPLACE "{{{ ICON }}}\n" "${links}" shell "${shell}")
file(WRITE "${SHELL_OUT}.part" "${shell}")
file(RENAME "${SHELL_OUT}.part" "${SHELL_OUT}")
