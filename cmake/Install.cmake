# cmake --install: the programs, their manual pages, the user manual, the
# desktop entry and the icon where a Linux system looks for them; cpack makes
# a .deb of them.
include(GNUInstallDirs)

# Manual pages and the changelog are installed compressed, as man and the
# Debian tools expect; -n keeps name and time out, so the bytes depend on the
# text alone.
find_program(ORVEX_GZIP gzip REQUIRED)
set(_orvex_compressed)
function(orvex_compress source output)
  string(REGEX REPLACE "\\.gz$" "" _plain ${output})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${_plain}
    COMMAND ${ORVEX_GZIP} -9nf ${_plain}
    DEPENDS ${source}
    COMMENT "Compressing ${output}"
    VERBATIM)
  set(_orvex_compressed ${_orvex_compressed} ${output} PARENT_SCOPE)
endfunction()

set(_orvex_pages man1/orvex-replay.1 man1/orvex-convert.1)
if(TARGET orvex)
  list(APPEND _orvex_pages man6/orvex.6)
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man/man1 ${CMAKE_BINARY_DIR}/man/man6 ${CMAKE_BINARY_DIR}/doc)
foreach(_orvex_page ${_orvex_pages})
  get_filename_component(_orvex_name ${_orvex_page} NAME)
  get_filename_component(_orvex_section ${_orvex_page} DIRECTORY)
  orvex_compress(${PROJECT_SOURCE_DIR}/man/${_orvex_name} ${CMAKE_BINARY_DIR}/man/${_orvex_page}.gz)
  install(FILES ${CMAKE_BINARY_DIR}/man/${_orvex_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/${_orvex_section})
endforeach()

set(ORVEX_DEB_MAINTAINER "ORVEX developers <orvex@example.org>" CACHE STRING "Maintainer field of the .deb")
# A Debian package carries a changelog; this one names the version built.
string(TIMESTAMP _orvex_date "%a, %d %b %Y 00:00:00 +0000" UTC)
set(_orvex_changelog "orvex (${PROJECT_VERSION}) stable; urgency=medium\n\n  * ORVEX ${PROJECT_VERSION}.\n\n")
string(APPEND _orvex_changelog " -- ${ORVEX_DEB_MAINTAINER}  ${_orvex_date}\n")
# Written only when it changes, so a new configure does not rebuild it.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/changelog CONTENT "${_orvex_changelog}" @ONLY)
orvex_compress(${CMAKE_BINARY_DIR}/generated/changelog ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_target(orvex_compressed_docs ALL DEPENDS ${_orvex_compressed})
install(FILES ${PROJECT_SOURCE_DIR}/ORVEN.DOC ${PROJECT_SOURCE_DIR}/data/copyright
              ${CMAKE_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(TARGETS orvex-replay orvex-convert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The editor's own files come with the editor.
if(TARGET orvex)
  install(TARGETS orvex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/data/orvex.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  # What software centres show: named by a reverse domain of the publisher's,
  # the screenshot the README's workspace picture where it is published.
  set(ORVEX_APP_ID "org.example.orvex" CACHE STRING "AppStream id of the editor, a reverse domain name")
  set(ORVEX_HOMEPAGE "https://example.org/orvex" CACHE STRING "Where ORVEX is published, its docs/ folder beneath")
  configure_file(${PROJECT_SOURCE_DIR}/data/orvex.metainfo.xml.in
                 ${CMAKE_BINARY_DIR}/generated/${ORVEX_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/generated/${ORVEX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The icon is a sprite drawn with the editor (data/icon.txt), converted
  # here at the sizes a desktop asks for, colour 0 transparent.
  set(_orvex_icon_sprite ${PROJECT_SOURCE_DIR}/data/orvex.TPS)
  if(EXISTS ${_orvex_icon_sprite})
    set(_orvex_icons)
    foreach(_orvex_scale 1 2 4 8)
      math(EXPR _orvex_px "32 * ${_orvex_scale}")
      set(_orvex_dir ${CMAKE_BINARY_DIR}/icons/${_orvex_px}x${_orvex_px})
      add_custom_command(
        OUTPUT ${_orvex_dir}/orvex.png
        COMMAND ${CMAKE_COMMAND} -E make_directory ${_orvex_dir}
        COMMAND orvex-convert -t -s ${_orvex_scale} -o ${_orvex_dir} ${_orvex_icon_sprite}
        DEPENDS orvex-convert ${_orvex_icon_sprite}
        COMMENT "Icon ${_orvex_px}x${_orvex_px}"
        VERBATIM)
      list(APPEND _orvex_icons ${_orvex_dir}/orvex.png)
      install(FILES ${_orvex_dir}/orvex.png
              DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_orvex_px}x${_orvex_px}/apps)
    endforeach()
    add_custom_target(orvex_icons ALL DEPENDS ${_orvex_icons})
  endif()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvex)
set(CPACK_PACKAGE_VENDOR "ORVEX")
set(CPACK_PACKAGE_CONTACT "${ORVEX_DEB_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sprite editor for a 320 x 200, 256-colour screen")
set(CPACK_PACKAGE_DESCRIPTION
    "ORVEX edits sprites of up to 60 x 40 pixels in the standard 256-colour palette\nand saves them as the image blocks that programs paste straight onto the\nscreen. orvex-replay runs it from a script, orvex-convert turns its sprite\nfiles into PNG images and back.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORVEX_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# Depends comes from the libraries the programs are linked with. Without
# dpkg-shlibdeps the list below stands in; the package test holds it to what
# dpkg-shlibdeps finds.
set(_orvex_depends libc6 libgcc-s1 libstdc++6 libpng16-16 zlib1g)
if(NOT _orvex_replay_archives)
  list(APPEND _orvex_depends libgif7)
endif()
if(TARGET orvex)
  list(APPEND _orvex_depends libsdl2-2.0-0 libx11-6)
endif()
string(REPLACE ";" ", " _orvex_depends "${_orvex_depends}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/deb-depends CONTENT "${_orvex_depends}\n")
find_program(ORVEX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ORVEX_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  message(STATUS "dpkg-shlibdeps not found (Debian package dpkg-dev): the .deb names its dependencies by hand")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${_orvex_depends}")
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
