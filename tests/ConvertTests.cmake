target_sources(orvex_tests PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/convert/convert_harness.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/convert/convert_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/convert/editor_files_test.cpp
)
target_link_libraries(orvex_tests PRIVATE orvex_convert ZLIB::ZLIB)
target_compile_definitions(orvex_tests PRIVATE ORVEX_CONVERT_PATH="$<TARGET_FILE:orvex-convert>"
                           ORVEX_VERSION="${PROJECT_VERSION}" ORVEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(orvex_tests orvex-convert)

# cmake --install of this build into a temporary prefix.
set(_orvex_installed orvex-replay orvex-convert)
if(TARGET orvex)
  list(APPEND _orvex_installed orvex)
endif()
add_test(NAME ConvertInstall
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/convert/install_test.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR}
                 ${PROJECT_VERSION} ${_orvex_installed})
