#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orvex {

constexpr uint8_t kToolNone = 0, kToolDraw = 1, kToolFill = 2, kToolLine = 3, kToolCircle = 4, kToolRect = 5;

// The editor's shared variables, in their order of declaration.
struct EditorState {
  int16_t spriteWidth = 0;
  int16_t spriteHeight = 0;
  int16_t cellSize = 4;
  int16_t anchorX = 0;
  int16_t anchorY = 0;
  uint8_t tool = kToolNone;
  bool anchorPending = false;
  bool spriteExists = false;
  bool fileNamed = false;
  bool soundOn = true;
  std::string fileName;  // at most 9 characters, no extension
  uint16_t colourColumn = 15;
  uint16_t colourBank = 0;
  uint16_t fillTarget = 0;
  uint16_t centreColour = 0;
  bool modified = false;
};

// The colour the tools paint in, from the selection at the moment of use.
inline uint16_t DrawColour(const EditorState& st) {
  return static_cast<uint16_t>(st.colourBank * 16 + st.colourColumn);
}

}  // namespace orvex
