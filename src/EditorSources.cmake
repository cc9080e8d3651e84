target_sources(orvex_core PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/ui/workspace.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ui/message_panel.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/editor/canvas.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/editor/size_picker.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/editor/editor_loop.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tools/line.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tools/fill.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tools/circle.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tools/flip.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/files/prompt.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/files/sprite_file.cpp
)
