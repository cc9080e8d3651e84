target_sources(orvex_core PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/files/file_access.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/files/line_input.cpp
)
