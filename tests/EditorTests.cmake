target_sources(orvex_tests PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/ui/workspace_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ui/message_panel_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/editor/canvas_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/editor/size_picker_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/editor/editor_loop_test.cpp
)
