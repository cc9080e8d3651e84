# The fonts are converted at build time from two Debian packages and our own
# small font into tables compiled into the program; nothing is read from disk
# at run time.
set(ORVEX_HERSHEY_DIR /usr/share/hershey-fonts CACHE PATH "Hershey .jhf fonts (hershey-fonts-data)")
set(ORVEX_CONSOLEFONT_DIR /usr/share/consolefonts CACHE PATH "PSF console fonts (console-setup-linux)")

set(ORVEX_FONT_INPUTS)
foreach(_orvex_font rowmant rowmans futural gothiceng)
  set(_orvex_path ${ORVEX_HERSHEY_DIR}/${_orvex_font}.jhf)
  if(NOT EXISTS ${_orvex_path})
    message(FATAL_ERROR "${_orvex_path} not found: install the Debian package hershey-fonts-data")
  endif()
  list(APPEND ORVEX_FONT_INPUTS ${_orvex_path})
endforeach()

set(_orvex_path ${ORVEX_CONSOLEFONT_DIR}/Uni2-VGA8.psf.gz)
if(NOT EXISTS ${_orvex_path})
  message(FATAL_ERROR "${_orvex_path} not found: install the Debian package console-setup-linux")
endif()
list(APPEND ORVEX_FONT_INPUTS ${_orvex_path})
# Fallbacks for characters the first font lacks; used when present.
foreach(_orvex_font FullGreek-VGA8 Uni1-VGA8 Lat15-VGA8 FullCyrSlav-VGA8)
  if(EXISTS ${ORVEX_CONSOLEFONT_DIR}/${_orvex_font}.psf.gz)
    list(APPEND ORVEX_FONT_INPUTS ${ORVEX_CONSOLEFONT_DIR}/${_orvex_font}.psf.gz)
  endif()
endforeach()

set(ORVEX_SMALL_FONT ${PROJECT_SOURCE_DIR}/tools/fontgen/small_font_4.txt
                     ${PROJECT_SOURCE_DIR}/tools/fontgen/small_font_2.txt)
list(APPEND ORVEX_FONT_INPUTS ${ORVEX_SMALL_FONT})

# A cross build (the web page) runs the generator of a native build, named
# by ORVEX_FONTGEN; a native build makes its own.
set(ORVEX_FONTGEN "" CACHE FILEPATH "A native orvex-fontgen, for cross builds")
if(ORVEX_FONTGEN)
  add_executable(orvex-fontgen IMPORTED)
  set_target_properties(orvex-fontgen PROPERTIES IMPORTED_LOCATION ${ORVEX_FONTGEN})
else()
  add_executable(orvex-fontgen ${PROJECT_SOURCE_DIR}/tools/fontgen/fontgen.cpp)
  target_link_libraries(orvex-fontgen PRIVATE ZLIB::ZLIB)
endif()

set(ORVEX_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/font_data.cpp)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
add_custom_command(
  OUTPUT ${ORVEX_FONT_SOURCE}
  COMMAND orvex-fontgen ${ORVEX_FONT_SOURCE} ${ORVEX_HERSHEY_DIR} ${ORVEX_CONSOLEFONT_DIR} ${ORVEX_SMALL_FONT}
  DEPENDS orvex-fontgen ${ORVEX_FONT_INPUTS}
  COMMENT "Converting the Hershey and console fonts"
  VERBATIM)
# The tables are compiled into the machine's library (src/machine), which
# waits for this target.
add_custom_target(orvex_font_tables DEPENDS ${ORVEX_FONT_SOURCE})
