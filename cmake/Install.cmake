# cmake --install: the programs, their manual pages, the desktop entry and
# the icon where a Linux system looks for them; cpack makes a .deb of them.
include(GNUInstallDirs)

install(TARGETS orvex-replay orvex-convert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/orvex-replay.1 ${PROJECT_SOURCE_DIR}/man/orvex-convert.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The editor's own files come with the editor.
if(TARGET orvex)
  install(TARGETS orvex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/man/orvex.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${PROJECT_SOURCE_DIR}/data/orvex.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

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
set(ORVEX_DEB_MAINTAINER "ORVEX developers <orvex@example.org>" CACHE STRING "Maintainer field of the .deb")
set(CPACK_PACKAGE_CONTACT "${ORVEX_DEB_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sprite editor for a 320 x 200, 256-colour screen")
set(CPACK_PACKAGE_DESCRIPTION
    "ORVEX edits sprites of up to 60 x 40 pixels in the standard 256-colour palette\nand saves them as the image blocks that programs paste straight onto the\nscreen. orvex-replay runs it from a script, orvex-convert turns its sprite\nfiles into PNG images and back.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORVEX_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0, libpng16-16")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
