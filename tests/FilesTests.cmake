target_sources(orvex_tests PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/files/files_harness.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/files/sprite_file_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/files/prompt_test.cpp
)
