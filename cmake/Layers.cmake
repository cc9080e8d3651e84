# One folder of src/, one layer, one library: orvex_layer(FOLDER USES ...
# SOURCES ... [OUTSIDE ...]) makes the library orvex_<last part of FOLDER>
# of the sources in that folder, linked to the layers it USES (folders of
# src/) and to the OUTSIDE libraries. The layers and what each may use are
# written to layers.txt of the build, which the layers check holds every
# include and every outside symbol to.
set_property(GLOBAL PROPERTY ORVEX_LAYERS "")

function(orvex_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;SOURCES;OUTSIDE")
  string(REGEX REPLACE ".*/" "" name "${folder}")
  add_library(orvex_${name} STATIC ${arg_SOURCES})
  target_include_directories(orvex_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(orvex_${name} PUBLIC orvex_sanitizers ${arg_OUTSIDE})
  foreach(used ${arg_USES})
    string(REGEX REPLACE ".*/" "" used_name "${used}")
    target_link_libraries(orvex_${name} PUBLIC orvex_${used_name})
  endforeach()
  string(REPLACE ";" " " uses "${arg_USES}")
  set(outside "")
  foreach(lib ${arg_OUTSIDE})
    string(REGEX REPLACE "^.*::" "" lib "${lib}")
    list(APPEND outside "${lib}")
  endforeach()
  string(REPLACE ";" " " outside "${outside}")
  set_property(GLOBAL APPEND PROPERTY ORVEX_LAYERS
               "${folder}|orvex_${name}|$<TARGET_FILE:orvex_${name}>|${uses}|${outside}")
endfunction()

# Written once every layer is made: one line a layer, FOLDER|TARGET|ARCHIVE|USES|OUTSIDE.
function(orvex_write_layers)
  get_property(layers GLOBAL PROPERTY ORVEX_LAYERS)
  string(REPLACE ";" "\n" lines "${layers}")
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/layers.txt CONTENT "${lines}\n")
endfunction()
