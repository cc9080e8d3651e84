target_sources(orvex_tests PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/tools/line_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tools/fill_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tools/circle_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tools/flip_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tools/tools_replay_test.cpp
)
