/*
 * Moves the sprite between the preview area of the screen and a sprite file whose bytes are the
 * preview's own image block. Loading checks the name and header, puts the block on the preview,
 * then takes the new size into the state and plots each cell of the grid. Saving captures the
 * preview rectangle and hands it to the file replacer. Both refuse a disallowed name before any
 * file is touched.
 */
#include "files/sprite_file.h"

#include <array>

#include "canvas/canvas.h"
#include "canvas/program.h"
#include "files/file_access.h"
#include "image/sprite_format.h"
#include "machine/cp437.h"
#include "machine/stop.h"
#include "machine/surface.h"
#include "system/file_replacer.h"
#include "system/regular_file.h"
#include "ui/beep.h"
#include "ui/message_panel.h"
#include "ui/mouse.h"

namespace orvex {
namespace {

// Every file failure: the message, a high beep and time to read it.
void ReportFileError(Program& p, std::string_view line1, std::string_view line2, bool& failed) {
  ShowMessage(p, line1, line2);
  Beep(p, 4000);
  Pause(p, 2000);
  failed = true;
  p.state.fileNamed = false;
}

}  // namespace

bool SpriteNameAllowed(std::string_view name) {
  // Only the part after the last slash is judged: "art/..." is refused for its "...", and "art/"
  // because nothing is left.
  std::size_t slash = name.rfind('/');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  return name.find_first_not_of(". ") != std::string_view::npos;
}

void LoadSprite(Program& p, bool& failed) {
  EditorState& st = p.state;
  GraphicsSurface& s = p.screen();
  Beep(p, 1210);
  FileReader file;
  if (!SpriteNameAllowed(p.state.fileName) || !file.Open(FileNameOf(p))) {
    ReportFileError(p, "FILE NOT", "FOUND!", failed);
    return;
  }
  // From here on each return has to be preceded by MouseShow; the failure above returns before the
  // mouse is hidden.
  MouseHide(p);

  std::array<uint8_t, kSpriteHeaderSize> header{};
  std::size_t got = 0;
  // The count is checked too, so a read that succeeds with fewer than four bytes is refused.
  bool read = file.Read(header, got) && got == header.size();
  uint16_t w = static_cast<uint16_t>(header[0] | header[1] << 8);
  uint16_t h = static_cast<uint16_t>(header[2] | header[3] << 8);
  if (!read || !SpriteHeaderValid(w, h)) {
    ReportFileError(p, "READING", "ERROR!", failed);
    MouseShow(p);
    return;
  }

  // The block starts with the header just checked and goes on where it
  // ended; a short file leaves the rest of the block zero, colour 0.
  HeapBlock block(SpriteBlockSize(w, h));
  std::span<uint8_t> bytes(block.bytes());
  std::copy(header.begin(), header.end(), bytes.begin());
  if (!file.Read(bytes.subspan(kSpriteHeaderSize), got)) {
    ReportFileError(p, "READING", "ERROR!", failed);
    MouseShow(p);
    return;
  }

  // The canvas is cleared only once both reads have succeeded, so a failed load leaves
  // spriteWidth, spriteHeight and modified as they were.
  ClearCanvas(p);
  PutImage(s, kPreviewLeft, kPreviewTop, bytes);
  if (int error = file.Close(); error != 0) RuntimeError(IoErrorNumber(error), "LoadSprite");

  st.modified = false;
  st.spriteWidth = static_cast<int16_t>(w);
  st.spriteHeight = static_cast<int16_t>(h);
  ComputeCellSize(p);
  DrawGridBorder(p);
  for (int16_t x = 0; x < st.spriteWidth; ++x)
    for (int16_t y = 0; y < st.spriteHeight; ++y) PlotCell(p, x, y, SpritePixel(p, x, y));
  Pause(p, 200);
  MouseConfine(p, 1, 1, 320, 200);
  MouseMoveTo(p, 160, 100);
  MouseShow(p);
  st.spriteExists = true;
  failed = false;
}

std::string FileNameOf(const Program& p) { return Cp437ToUtf8(p.state.fileName) + kSpriteExtension; }

void SaveSprite(Program& p, bool& failed) {
  EditorState& st = p.state;
  Beep(p, 990);
  FileReplacer file;
  if (!SpriteNameAllowed(p.state.fileName) || !file.Create(FileNameOf(p))) {
    ReportFileError(p, "WRITING", "ERROR!", failed);
    return;
  }
  // Both corners are inclusive: a sprite 60 wide ends at kPreviewLeft + 59.
  int right = kPreviewLeft + st.spriteWidth - 1, bottom = kPreviewTop + st.spriteHeight - 1;
  HeapBlock block(ImageSize(kPreviewLeft, kPreviewTop, right, bottom));
  GetImage(p.screen(), kPreviewLeft, kPreviewTop, right, bottom, block.bytes());
  // Only a file that is complete on disk makes the sprite count as saved.
  if (!file.Commit(block.bytes())) {
    ReportFileError(p, "WRITING", "ERROR!", failed);
    return;
  }
  st.modified = false;
  failed = false;
}

}  // namespace orvex
