// Build-time converter: the Hershey stroke fonts and the 8 x 8 VGA console
// font, both from Debian packages, into C++ tables compiled into the program.
//
//   orvex-fontgen OUT.cpp HERSHEY_DIR CONSOLEFONT_DIR SMALL_FONT...
//
// The small font at the sizes the program uses is our own, drawn pixel by
// pixel in the SMALL_FONT files (small_font_*.txt beside this file) and
// turned into strokes here.

#include <zlib.h>

#include <iconv.h>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kHersheyPackage = "hershey-fonts-data";
constexpr const char* kConsolePackage = "console-setup-linux";

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "orvex-fontgen: %s\n", message.c_str());
  std::exit(1);
}

[[noreturn]] void Missing(const std::string& path, const char* package) {
  Fail("cannot read " + path + ": install the Debian package " + package);
}

// ---------------------------------------------------------------------------
// Hershey .jhf fonts

struct Point {
  int x, y;
  bool penUp;
};

struct Glyph {
  int left = 0, right = 0;
  std::vector<Point> points;
};

constexpr int kFirstCode = 32, kLastCode = 126;
constexpr int kGlyphCount = kLastCode - kFirstCode + 1;

std::vector<Glyph> ReadHershey(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Missing(path, kHersheyPackage);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  std::size_t at = 0;
  auto isBreak = [](char c) { return c == '\n' || c == '\r'; };
  // The next character of a record; line breaks inside a record are wraps.
  auto next = [&]() -> std::optional<char> {
    while (at < text.size() && isBreak(text[at])) ++at;
    if (at >= text.size()) return std::nullopt;
    return text[at++];
  };
  auto field = [&](int width) -> std::optional<int> {
    std::string digits;
    for (int i = 0; i < width; ++i) {
      std::optional<char> c = next();
      if (!c) return std::nullopt;
      digits += *c;
    }
    char* end = nullptr;
    long v = std::strtol(digits.c_str(), &end, 10);
    while (end != nullptr && *end == ' ') ++end;
    if (end == nullptr || *end != '\0') Fail(path + ": bad number '" + digits + "'");
    return static_cast<int>(v);
  };

  std::vector<Glyph> glyphs;
  while (glyphs.size() < kGlyphCount) {
    // Records start on a new line; their number field is space-padded.
    while (at < text.size() && isBreak(text[at])) ++at;
    if (at >= text.size()) break;
    std::optional<int> number = field(5);
    std::optional<int> count = field(3);
    if (!number || !count || *count < 1) Fail(path + ": truncated glyph record");
    Glyph g;
    for (int i = 0; i < *count; ++i) {
      std::optional<char> a = next(), b = next();
      if (!a || !b) Fail(path + ": truncated glyph record");
      if (i == 0) {
        g.left = *a - 'R';
        g.right = *b - 'R';
      } else if (*a == ' ' && *b == 'R') {
        g.points.push_back({0, 0, true});
      } else {
        g.points.push_back({*a - 'R', *b - 'R', false});
      }
    }
    glyphs.push_back(std::move(g));
  }
  if (glyphs.size() < kGlyphCount)
    Fail(path + ": " + std::to_string(glyphs.size()) + " glyphs, expected " + std::to_string(kGlyphCount));
  return glyphs;
}

const Glyph& GlyphOf(const std::vector<Glyph>& glyphs, char c) {
  return glyphs[static_cast<std::size_t>(c - kFirstCode)];
}

struct Extent {
  int top = 1000, bottom = -1000;
};

Extent VerticalExtent(const Glyph& g) {
  Extent e;
  for (const Point& p : g.points) {
    if (p.penUp) continue;
    e.top = std::min(e.top, p.y);
    e.bottom = std::max(e.bottom, p.y);
  }
  return e;
}

struct StrokeFontChoice {
  const char* variable;  // C++ name of the font
  const char* file;      // .jhf file name
  const char* name;      // four-letter font name
  int scaleNum, scaleDen;
  int widthNum, widthDen;
  bool gridFitted;  // drawn from the pixel-drawn glyphs at their sizes
};

// Pixels per font unit at the design size; the Hershey capitals are 21
// units high. The small font is made for the 9-pixel lines of the message
// panel: at 4/15 a capital is 7 rows and a descender or bracket of one line
// still ends above the brackets of the next. It is drawn a quarter wider,
// which its tiny sizes need to stay readable. At sizes 2 and 4, the ones the
// program uses, it is drawn from our own glyphs made on the pixel grid of
// each size instead: there every stroke lands on whole pixels.
constexpr StrokeFontChoice kStrokeFonts[] = {
    {"kTriplexFont", "rowmant.jhf", "TRIP", 1, 1, 1, 1, false},
    {"kSmallFont", "rowmans.jhf", "LITT", 4, 15, 5, 4, true},
    {"kSansSerifFont", "futural.jhf", "SANS", 1, 1, 1, 1, false},
    {"kGothicFont", "gothiceng.jhf", "GOTH", 1, 1, 1, 1, false},
};

// ---------------------------------------------------------------------------
// The pixel-drawn small font

constexpr int kPixelUnits = 3;       // font units a pixel at the size a glyph is drawn for
constexpr int kPixelLastCode = 255;  // the pixel-drawn glyphs cover all of code page 437 from 32
constexpr int kPixelMaxWidth = 6;    // columns of the widest glyph

using PixelGlyph = std::vector<std::string>;  // rows of '.' and '#'

struct PixelFont {
  int size = 0;            // the text size it is drawn for
  int rows = 0, base = 0;  // rows a glyph, and of them above the base line
  std::map<int, PixelGlyph> glyphs;
};

// The code page 437 code of a glyph's name: "space", "nbsp" (255), or one
// character in UTF-8; -1 for none.
int CodeOfName(const std::string& name, const std::array<char32_t, 256>& unicode) {
  if (name == "space") return ' ';
  if (name == "nbsp") return 255;
  std::u32string chars;
  for (std::size_t i = 0; i < name.size();) {
    unsigned char b = static_cast<unsigned char>(name[i]);
    std::size_t extra = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 4;
    if (extra == 4 || i + extra >= name.size()) return -1;
    char32_t c = extra == 0 ? b : static_cast<char32_t>(b & (0x3F >> extra));
    for (std::size_t k = 1; k <= extra; ++k) {
      unsigned char n = static_cast<unsigned char>(name[i + k]);
      if ((n & 0xC0) != 0x80) return -1;
      c = (c << 6) | (n & 0x3F);
    }
    chars.push_back(c);
    i += extra + 1;
  }
  if (chars.size() != 1) return -1;
  for (int code = kFirstCode; code <= kPixelLastCode; ++code)
    if (unicode[static_cast<std::size_t>(code)] == chars[0]) return code;
  return -1;
}

// Glyphs each "= C" (C in UTF-8, "space" or "nbsp") and its rows, after a
// line "size S rows R base B"; lines starting "# " are comments.
PixelFont ReadPixelFont(const std::string& path, const std::array<char32_t, 256>& unicode) {
  std::ifstream in(path);
  if (!in) Fail("cannot read " + path);
  PixelFont font;
  std::string line;
  int lineNo = 0;
  auto next = [&]() -> bool {
    while (std::getline(in, line)) {
      ++lineNo;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line.rfind("# ", 0) == 0) continue;
      return true;
    }
    return false;
  };
  auto where = [&]() { return path + ":" + std::to_string(lineNo) + ": "; };
  if (!next() || std::sscanf(line.c_str(), "size %d rows %d base %d", &font.size, &font.rows, &font.base) != 3 ||
      font.size < 1 || font.size > 4 || font.base < 2 || font.rows < font.base || font.rows > 12)
    Fail(where() + "expected \"size S rows R base B\"");
  while (next()) {
    if (line.rfind("= ", 0) != 0) Fail(where() + "expected \"= C\"");
    std::string name = line.substr(2);
    int code = CodeOfName(name, unicode);
    if (code < kFirstCode) Fail(where() + "not a character of code page 437 from 32 up: " + name);
    if (font.glyphs.count(code) != 0) Fail(where() + "a second glyph for " + name);
    PixelGlyph rows;
    for (int r = 0; r < font.rows; ++r) {
      if (!next()) Fail(where() + "glyph " + name + " has fewer than " + std::to_string(font.rows) + " rows");
      if (line.empty() || line.size() > static_cast<std::size_t>(kPixelMaxWidth) ||
          line.find_first_not_of(".#") != std::string::npos || (!rows.empty() && line.size() != rows[0].size()))
        Fail(where() + "glyph " + name + ": rows of one width, at most " + std::to_string(kPixelMaxWidth) +
             " of '.' and '#'");
      rows.push_back(line);
    }
    font.glyphs.emplace(code, std::move(rows));
  }
  return font;
}

// A glyph of the 7-row design made 5 rows high for a font that lacks it:
// rows 1, 3, 4, 5 and 7 and those below the base line, the middle column of
// five dropped.
PixelGlyph Reduce(const PixelGlyph& g, const PixelFont& from, const PixelFont& to) {
  if (from.base != 7 || to.base != 5 || from.rows - from.base != to.rows - to.base)
    Fail("cannot make a " + std::to_string(to.base) + "-row glyph from a " + std::to_string(from.base) + "-row one");
  std::vector<int> keep = {0, 2, 3, 4, 6};
  for (int r = from.base; r < from.rows; ++r) keep.push_back(r);
  PixelGlyph out;
  for (int r : keep) {
    std::string row = g[static_cast<std::size_t>(r)];
    if (row.size() == 5) row.erase(2, 1);
    out.push_back(row);
  }
  return out;
}

// A glyph's pixels become strokes: every run of two or more pixels across
// or down, every diagonal chain of pixels that touch only at corners, and a
// dot for any pixel left over. Drawn at the font's size the strokes give
// back exactly the pixels.
Glyph StrokesOf(const PixelGlyph& rows, int capTop) {
  const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
  auto ink = [&](int c, int r) { return c >= 0 && r >= 0 && c < w && r < h && rows[r][c] == '#'; };
  std::vector<std::vector<bool>> covered(h, std::vector<bool>(w, false));
  Glyph g;
  g.left = 0;
  g.right = kPixelUnits * (w + 1);  // a one-pixel gap before the ink
  auto stroke = [&](int c1, int r1, int c2, int r2) {
    int n = std::max(std::abs(c2 - c1), std::abs(r2 - r1));
    int dc = c2 > c1 ? 1 : c2 < c1 ? -1 : 0, dr = r2 > r1 ? 1 : r2 < r1 ? -1 : 0;
    for (int k = 0; k <= n; ++k) covered[r1 + k * dr][c1 + k * dc] = true;
    if (!g.points.empty()) g.points.push_back({0, 0, true});
    g.points.push_back({kPixelUnits * (c1 + 1), capTop + kPixelUnits * r1, false});
    if (n > 0) g.points.push_back({kPixelUnits * (c2 + 1), capTop + kPixelUnits * r2, false});
  };
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      if (!ink(c, r) || ink(c - 1, r) || !ink(c + 1, r)) continue;
      int end = c;
      while (ink(end + 1, r)) ++end;
      stroke(c, r, end, r);
    }
  for (int c = 0; c < w; ++c)
    for (int r = 0; r < h; ++r) {
      if (!ink(c, r) || ink(c, r - 1) || !ink(c, r + 1)) continue;
      int end = r;
      while (ink(c, end + 1)) ++end;
      stroke(c, r, c, end);
    }
  // Two pixels touch only at a corner when neither pixel beside both is ink.
  auto corner = [&](int c, int r, int dc) {
    return ink(c, r) && ink(c + dc, r + 1) && !ink(c + dc, r) && !ink(c, r + 1);
  };
  for (int dc : {1, -1})
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) {
        if (!corner(c, r, dc) || corner(c - dc, r - 1, dc)) continue;
        int n = 1;
        while (corner(c + n * dc, r + n, dc)) ++n;
        stroke(c, r, c + n * dc, r + n);
      }
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c)
      if (ink(c, r) && !covered[r][c]) stroke(c, r, c, r);
  return g;
}

// The strokes of every glyph of `font`, those it lacks made from `full`.
std::vector<Glyph> StrokesOf(const PixelFont& font, const PixelFont& full, const std::string& path) {
  const int capTop = -kPixelUnits * ((font.base - 1) / 2);
  std::vector<Glyph> out;
  for (int code = kFirstCode; code <= kPixelLastCode; ++code) {
    auto it = font.glyphs.find(code);
    if (it != font.glyphs.end()) {
      out.push_back(StrokesOf(it->second, capTop));
      continue;
    }
    auto big = full.glyphs.find(code);
    if (&font == &full || big == full.glyphs.end()) Fail(path + ": no glyph for code " + std::to_string(code));
    out.push_back(StrokesOf(Reduce(big->second, full, font), capTop));
  }
  return out;
}

// Font units to pixels at the design size for a font drawn for `size`, so
// that at that size kPixelUnits units are one pixel.
struct UnitScale {
  int num, den;
};
UnitScale PixelScale(int size) {
  static constexpr UnitScale kRatios[] = {{3, 5}, {2, 3}, {3, 4}, {1, 1}};  // sizes 1 to 4
  UnitScale r = kRatios[size - 1];
  return {r.den, kPixelUnits * r.num};
}

// Writes `font` with its glyphs; `strikes` names the fonts drawn in its
// place at sizes 1 to 4, empty where none.
void WriteStrokeFont(std::ostream& out, const StrokeFontChoice& font, const std::vector<Glyph>& glyphs,
                     const std::string& path, const std::array<std::string, 4>& strikes = {}) {
  Extent cap = VerticalExtent(GlyphOf(glyphs, 'H'));
  int descender = -1000;
  for (char c : {'g', 'p', 'y'}) descender = std::max(descender, VerticalExtent(GlyphOf(glyphs, c)).bottom);
  if (cap.top >= cap.bottom || descender <= cap.bottom) Fail(path + ": no usable 'H', 'g', 'p' or 'y'");

  std::string base = std::string(font.variable).substr(1);  // "TriplexFont"
  out << "constexpr StrokePoint k" << base << "Points[] = {\n";
  std::vector<std::pair<int, int>> ranges;
  int total = 0, column = 0;
  for (const Glyph& g : glyphs) {
    ranges.emplace_back(total, static_cast<int>(g.points.size()));
    for (const Point& p : g.points) {
      if (column == 0) out << " ";
      if (p.penUp)
        out << " {kPenUp, 0},";
      else
        out << " {" << p.x << ", " << p.y << "},";
      if (++column == 10) {
        out << "\n";
        column = 0;
      }
    }
    total += static_cast<int>(g.points.size());
  }
  if (column != 0) out << "\n";
  if (total == 0) out << "  {kPenUp, 0},\n";
  out << "};\n";
  if (total > 65535) Fail(path + ": too many points");

  out << "constexpr StrokeGlyph k" << base << "Glyphs[] = {\n";
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    out << "  {" << glyphs[i].left << ", " << glyphs[i].right << ", " << ranges[i].first << ", " << ranges[i].second
        << "},  // " << static_cast<int>(kFirstCode + i) << "\n";
  }
  out << "};\n";
  out << "}  // namespace\n\n";
  out << "const StrokeFontData " << font.variable << " = {\"" << font.name << "\", k" << base << "Glyphs, k" << base
      << "Points, " << cap.top << ", " << cap.bottom << ", " << descender << ", " << font.scaleNum << ", "
      << font.scaleDen << ", " << font.widthNum << ", " << font.widthDen << ", "
      << kFirstCode + static_cast<int>(glyphs.size()) - 1 << ", {{";
  for (std::size_t i = 0; i < strikes.size(); ++i)
    out << (i == 0 ? "" : ", ") << (strikes[i].empty() ? "nullptr" : "&" + strikes[i]);
  out << "}}};\n\n";
  out << "namespace {\n";
}

// ---------------------------------------------------------------------------
// The 8 x 8 console font

using Bitmap = std::array<uint8_t, 8>;

struct ConsoleFont {
  std::map<char32_t, Bitmap> glyphs;
};

std::optional<std::vector<uint8_t>> ReadGzip(const std::string& path) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (f == nullptr) return std::nullopt;
  std::vector<uint8_t> data;
  std::array<uint8_t, 16384> buffer{};
  for (;;) {
    int n = gzread(f, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (n < 0) {
      gzclose(f);
      Fail(path + ": not a readable gzip file");
    }
    if (n == 0) break;
    data.insert(data.end(), buffer.begin(), buffer.begin() + n);
  }
  gzclose(f);
  return data;
}

// A PSF1 font of eight-row glyphs with its Unicode table.
std::optional<ConsoleFont> ReadPsf(const std::string& path) {
  std::optional<std::vector<uint8_t>> file = ReadGzip(path);
  if (!file) return std::nullopt;
  const std::vector<uint8_t>& d = *file;
  if (d.size() < 4 || d[0] != 0x36 || d[1] != 0x04) Fail(path + ": not a PSF1 font");
  int mode = d[2], height = d[3];
  std::size_t count = (mode & 1) ? 512 : 256;
  if (height != 8) Fail(path + ": glyphs are not eight rows high");
  if (!(mode & 2)) Fail(path + ": has no Unicode table");
  std::size_t table = 4 + count * 8;
  if (d.size() < table) Fail(path + ": truncated");

  ConsoleFont font;
  std::size_t at = table, glyph = 0;
  auto word = [&]() -> std::optional<unsigned> {
    if (at + 2 > d.size()) return std::nullopt;
    unsigned w = d[at] | (d[at + 1] << 8);
    at += 2;
    return w;
  };
  bool inSequence = false;
  while (glyph < count) {
    std::optional<unsigned> w = word();
    if (!w) Fail(path + ": truncated Unicode table");
    if (*w == 0xFFFF) {
      ++glyph;
      inSequence = false;
    } else if (*w == 0xFFFE) {
      inSequence = true;  // combining sequences follow; only single characters count
    } else if (!inSequence) {
      Bitmap b;
      std::copy_n(d.begin() + static_cast<std::ptrdiff_t>(4 + glyph * 8), 8, b.begin());
      font.glyphs.emplace(static_cast<char32_t>(*w), b);  // the first glyph listed wins
    }
  }
  return font;
}

// The Unicode character of each code page 437 code, as glibc converts it.
std::array<char32_t, 256> Cp437ToUnicode() {
  iconv_t cd = iconv_open("UTF-32LE", "IBM437");
  if (cd == reinterpret_cast<iconv_t>(-1)) Fail("iconv has no IBM437 conversion (glibc's gconv modules)");
  std::array<char32_t, 256> map{};
  for (int code = 0; code < 256; ++code) {
    char in = static_cast<char>(code);
    std::array<unsigned char, 8> outBytes{};
    char* inp = &in;
    char* outp = reinterpret_cast<char*>(outBytes.data());
    std::size_t inLeft = 1, outLeft = outBytes.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<std::size_t>(-1) || outLeft != 4)
      Fail("iconv cannot convert IBM437 code " + std::to_string(code));
    map[static_cast<std::size_t>(code)] =
        static_cast<char32_t>(outBytes[0] | (outBytes[1] << 8) | (outBytes[2] << 16) | (outBytes[3] << 24));
  }
  iconv_close(cd);
  map[127] = U'\u2302';  // the PC shows a house where iconv keeps DEL
  return map;
}

Bitmap Rows(const char* const (&rows)[8]) {
  Bitmap b{};
  for (int r = 0; r < 8; ++r) {
    uint8_t bits = 0;
    for (int c = 0; c < 8; ++c)
      if (rows[r][c] == '#') bits = static_cast<uint8_t>(bits | (0x80 >> c));
    b[static_cast<std::size_t>(r)] = bits;
  }
  return b;
}

// Our own drawings, in the style of the console font, of what it lacks, and
// of the Greek letters whose slots in the VGA8 fonts hold other characters'
// bitmaps (alpha shows a sharp s, pi a triple bar, and so on).
struct OwnGlyph {
  char32_t ch;
  const char* rows[8];
};
const OwnGlyph kOwnGlyphs[] = {
    {U'\u20A7', {"####....", "##.##...", "##.##.#.", "####.###", "##....#.", "##....#.", "##.....#", "........"}},
    {U'\u221E', {"........", "........", ".##.##..", "#..#..#.", "#..#..#.", ".##.##..", "........", "........"}},
    {U'\u2229', {"........", ".####...", "##..##..", "##..##..", "##..##..", "##..##..", "##..##..", "........"}},
    {U'\u2261', {"........", "#######.", "........", "#######.", "........", "#######.", "........", "........"}},
    {U'\u03B1', {"........", "........", ".###.##.", "##.###..", "##..##..", "##.###..", ".###.##.", "........"}},
    {U'\u0393', {"#######.", ".##..##.", ".##.....", ".##.....", ".##.....", ".##.....", "####....", "........"}},
    {U'\u03C0', {"........", "#######.", ".##.##..", ".##.##..", ".##.##..", ".##.##..", ".##.##..", "........"}},
    {U'\u03A3', {"#######.", "##...##.", ".##.....", "..##....", ".##.....", "##...##.", "#######.", "........"}},
    {U'\u03C3', {"........", "........", ".######.", "##.##...", "##.##...", "##.##...", ".###....", "........"}},
    {U'\u03C4', {"........", "........", ".######.", "##.##...", "...##...", "...##...", "...###..", "........"}},
    {U'\u03A6', {"######..", "..##....", ".####...", "##..##..", "##..##..", ".####...", "..##....", "######.."}},
    {U'\u0398', {"..###...", ".##.##..", "##...##.", "#######.", "##...##.", ".##.##..", "..###...", "........"}},
    {U'\u03A9', {"..###...", ".##.##..", "##...##.", "##...##.", ".##.##..", ".##.##..", "###.###.", "........"}},
    {U'\u03B4', {"...###..", "..##....", "...##...", ".#####..", "##..##..", "##..##..", ".####...", "........"}},
    {U'\u03C6', {"......##", ".....##.", ".######.", "##.##.##", "##.##.##", ".######.", ".##.....", "##......"}},
    {U'\u03B5', {"..####..", ".##.....", "##......", "#####...", "##......", ".##.....", "..####..", "........"}},
};

const Bitmap* OwnGlyphFor(char32_t ch) {
  static const std::map<char32_t, Bitmap> own = [] {
    std::map<char32_t, Bitmap> m;
    for (const OwnGlyph& g : kOwnGlyphs) m.emplace(g.ch, Rows(g.rows));
    return m;
  }();
  auto it = own.find(ch);
  return it == own.end() ? nullptr : &it->second;
}

// Left and right swapped within the columns the glyph uses: the console
// glyphs keep their rightmost column free, and so does the mirror image.
Bitmap Mirror(const Bitmap& b) {
  bool lastColumnFree = std::all_of(b.begin(), b.end(), [](uint8_t r) { return (r & 1) == 0; });
  Bitmap m{};
  for (std::size_t r = 0; r < 8; ++r) {
    uint8_t out = 0;
    for (int c = 0; c < 8; ++c)
      if (b[r] & (0x80 >> c)) out = static_cast<uint8_t>(out | (1 << c));
    m[r] = lastColumnFree ? static_cast<uint8_t>(out << 1) : out;
  }
  return m;
}

std::array<Bitmap, 256> BuildPcFont(const std::string& dir, const std::array<char32_t, 256>& unicode) {
  const std::string primary = dir + "/Uni2-VGA8.psf.gz";
  std::optional<ConsoleFont> main = ReadPsf(primary);
  if (!main) Missing(primary, kConsolePackage);
  std::vector<ConsoleFont> fonts{std::move(*main)};
  // Other VGA8 fonts of the same package, for characters the first lacks.
  for (const char* name : {"FullGreek-VGA8", "Uni1-VGA8", "Lat15-VGA8", "FullCyrSlav-VGA8"}) {
    std::optional<ConsoleFont> f = ReadPsf(dir + "/" + name + ".psf.gz");
    if (f) fonts.push_back(std::move(*f));
  }
  auto lookup = [&](char32_t ch) -> const Bitmap* {
    if (const Bitmap* own = OwnGlyphFor(ch)) return own;
    for (const ConsoleFont& f : fonts) {
      auto it = f.glyphs.find(ch);
      if (it != f.glyphs.end()) return &it->second;
    }
    return nullptr;
  };

  std::array<Bitmap, 256> pc{};
  for (int code = 32; code < 256; ++code) {
    char32_t ch = unicode[static_cast<std::size_t>(code)];
    const Bitmap* b = lookup(ch);
    Bitmap mirrored;
    if (b == nullptr && ch == U'\u2310') {  // reversed not sign
      if (const Bitmap* no = lookup(U'\u00AC')) {
        mirrored = Mirror(*no);
        b = &mirrored;
      }
    }
    if (b == nullptr) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(ch));
      Fail("no 8 x 8 glyph for code page 437 code " + std::to_string(code) + " (" + hex + ") in " + dir);
    }
    pc[static_cast<std::size_t>(code)] = *b;
  }
  return pc;
}

void WritePcFont(std::ostream& out, const std::array<Bitmap, 256>& pc, const std::array<char32_t, 256>& unicode) {
  out << "const std::array<std::array<uint8_t, 8>, 256> kPcFont8x8 = {{\n";
  char buf[128];
  for (std::size_t code = 0; code < 256; ++code) {
    const Bitmap& b = pc[code];
    std::snprintf(buf, sizeof buf, "  {{0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X}},  // %zu\n",
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], code);
    out << buf;
  }
  out << "}};\n\n";
  out << "const std::array<char32_t, 256> kCp437Unicode = {{\n";
  for (std::size_t code = 0; code < 256; code += 8) {
    out << " ";
    for (std::size_t i = code; i < code + 8; ++i) {
      std::snprintf(buf, sizeof buf, " 0x%04X,", static_cast<unsigned>(unicode[i]));
      out << buf;
    }
    out << "\n";
  }
  out << "}};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: orvex-fontgen OUT.cpp HERSHEY_DIR CONSOLEFONT_DIR SMALL_FONT...\n");
    return 2;
  }
  const std::string outPath = argv[1], hersheyDir = argv[2], consoleDir = argv[3];
  const std::vector<std::string> pixelFiles(argv + 4, argv + argc);

  std::ostringstream out;
  out << "// Generated by orvex-fontgen from the Debian packages " << kHersheyPackage << " and " << kConsolePackage
      << " and from our own small font. Do not edit.\n";
  out << "#include \"machine/font_data.h\"\n\nnamespace orvex {\nnamespace {\n";
  const std::array<char32_t, 256> unicode = Cp437ToUnicode();
  for (const StrokeFontChoice& font : kStrokeFonts) {
    std::array<std::string, 4> strikes;
    if (font.gridFitted) {
      std::vector<PixelFont> pixelFonts;
      for (const std::string& file : pixelFiles) pixelFonts.push_back(ReadPixelFont(file, unicode));
      const PixelFont* full = nullptr;
      for (const PixelFont& p : pixelFonts)
        if (p.size == 4) full = &p;
      if (full == nullptr) Fail("no pixel font for size 4 among the small font files");
      for (std::size_t i = 0; i < pixelFonts.size(); ++i) {
        const PixelFont& p = pixelFonts[i];
        std::string& strike = strikes[static_cast<std::size_t>(p.size - 1)];
        if (!strike.empty()) Fail(pixelFiles[i] + ": a second small font for size " + std::to_string(p.size));
        strike = std::string(font.variable) + "Size" + std::to_string(p.size);
        UnitScale scale = PixelScale(p.size);
        const StrokeFontChoice fitted{strike.c_str(), nullptr, font.name, scale.num, scale.den, 1, 1, false};
        WriteStrokeFont(out, fitted, StrokesOf(p, *full, pixelFiles[i]), pixelFiles[i]);
      }
    }
    std::string path = hersheyDir + "/" + font.file;
    WriteStrokeFont(out, font, ReadHershey(path), path, strikes);
  }
  out << "}  // namespace\n\n";
  WritePcFont(out, BuildPcFont(consoleDir, unicode), unicode);
  out << "\n}  // namespace orvex\n";

  // Written aside and renamed, so a failed run leaves no file that looks
  // up to date.
  const std::string temp = outPath + ".tmp";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file.flush()) Fail("cannot write " + temp);
  }
  if (std::rename(temp.c_str(), outPath.c_str()) != 0) Fail("cannot write " + outPath);
  return 0;
}
