#include "files/line_input.h"

#include "canvas/program.h"
#include "machine/stop.h"
#include "machine/surface.h"

namespace orvex {
namespace {

constexpr uint8_t kCtrlA = 1, kCtrlD = 4, kCtrlF = 6, kBackspace = 8, kEnter = 13, kLineFeed = 10, kCtrlS = 19,
                  kEsc = 27, kFirstPrintable = 32;

// One character cell at the cursor, then the cursor one cell right. Cells
// beyond the last column or off the screen are not drawn.
void Echo(Program& p, uint8_t code, int colour) {
  TextCursor& c = p.lineInput.cursor;
  if (c.column >= 1 && c.column <= c.lastColumn && c.column <= 40 && c.row >= 1 && c.row <= 25)
    DrawCharCell(p.screen(), 8 * (c.column - 1), 8 * (c.row - 1), code, colour, 0);
  ++c.column;
}

void NewLine(Program& p) {
  TextCursor& c = p.lineInput.cursor;
  c.column = 1;
  ++c.row;
}

// Ctrl-Break is acted on at a keyboard read: the type-ahead is dropped and
// the program ends.
void CheckBreak(Program& p) {
  Keyboard& keys = p.machine.keys;
  if (!keys.breakPending) return;
  keys.breakPending = false;
  keys.buffer.clear();
  Echo(p, '^', p.lineInput.cursor.colour);
  Echo(p, 'C', p.lineInput.cursor.colour);
  NewLine(p);
  p.dev().ConsoleWrite(p.machine, "^C\n");
  Halt(255);
}

bool KeyWaiting(Program& p) {
  bool waiting = p.dev().KeyPressed(p.machine);
  CheckBreak(p);
  return waiting;
}

uint8_t NextKey(Program& p) {
  uint8_t code = p.dev().ReadKey(p.machine);
  CheckBreak(p);
  return code;
}

// The line being typed over the kept buffer.
struct TypedLine {
  Program& p;
  std::size_t n = 0;

  std::array<uint8_t, LineInput::kSize>& buffer() { return p.lineInput.buffer; }

  void Type(uint8_t code) {
    if (n >= LineInput::kMaxChars) return;
    buffer()[n++] = code;
    Echo(p, code, p.lineInput.cursor.colour);
  }
  // The removed character stays in the buffer for a later recall.
  void RubOut() {
    if (n == 0) return;
    --n;
    --p.lineInput.cursor.column;
    Echo(p, ' ', 0);
    --p.lineInput.cursor.column;
  }
  // What earlier text left at the next position, unless it is a control
  // code (a line end, or a never-written zero).
  bool Recall() {
    if (n >= LineInput::kMaxChars || buffer()[n] < kFirstPrintable) return false;
    Type(buffer()[n]);
    return true;
  }
  void End() {
    buffer()[n] = kEnter;
    buffer()[n + 1] = kLineFeed;
    NewLine(p);
  }
};

}  // namespace

void FlushKeyboard(Program& p) {
  while (KeyWaiting(p)) {
    if (NextKey(p) == 0 && KeyWaiting(p)) NextKey(p);
  }
}

std::string ReadLine(Program& p) {
  TypedLine line{p};
  for (;;) {
    uint8_t code = NextKey(p);
    if (code >= kFirstPrintable) {
      line.Type(code);
    } else if (code == kBackspace || code == kCtrlS) {
      line.RubOut();
    } else if (code == kEsc || code == kCtrlA) {
      while (line.n > 0) line.RubOut();
    } else if (code == kCtrlD) {
      line.Recall();
    } else if (code == kCtrlF) {
      while (line.Recall()) {
      }
    } else if (code == kEnter) {
      line.End();
      break;
    } else if (code == 0) {
      NextKey(p);  // the scan code of an extended key
    }
  }
  return std::string(p.lineInput.buffer.begin(), p.lineInput.buffer.begin() + static_cast<std::ptrdiff_t>(line.n));
}

}  // namespace orvex
