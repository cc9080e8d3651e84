/*
 * Turns a PNG into a sprite in two stages, between which the caller unpacks the image data.
 * ReadPngChunks walks the chunks, checks their checksums and order, and gathers what matters in a
 * PngChunks. PngSprite then undoes the row filters and the interlacing into one array of samples,
 * and maps each pixel to a palette index. The row sizes computed from the header bound the
 * compressed data in the first stage and the walk over the rows in the second, so the header has
 * to be accepted before anything else is used.
 */
#include "image/png_read.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "image/sprite_format.h"

namespace orvex {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr const char* kEndsEarly = "damaged PNG (the file ends too early)";

uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

// Each entry is the effect of shifting one byte through the CRC, lowest bit first, which is why
// the polynomial appears in its bit-reversed form.
std::array<uint32_t, 256> CrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

// Neither the starting value nor the final inversion is applied here, so calls can be chained: the
// chunk's name first, then its body.
uint32_t Crc(uint32_t crc, std::span<const uint8_t> bytes) {
  static const std::array<uint32_t, 256> table = CrcTable();
  for (uint8_t b : bytes) crc = table[(crc ^ b) & 0xff] ^ (crc >> 8);
  return crc;
}

std::string Damaged(const std::string& what) { return "damaged PNG (" + what + ")"; }

std::string SizeText(uint32_t w, uint32_t h) { return std::to_string(w) + " x " + std::to_string(h) + " pixels"; }

int Channels(uint8_t colourType) { return colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1; }

// Refusing the types not listed here is what lets Channels fall back to 1 and Colour treat its
// default case as type 6.
bool DepthAllowed(uint8_t colourType, uint8_t depth) {
  switch (colourType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
  }
}

// The seven passes of an interlaced picture: where each starts, and its steps.
struct Pass {
  uint32_t x, y, dx, dy;
};
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
constexpr Pass kWhole = {0, 0, 1, 1};

// How many of start, start + step, ... lie below size, rounded up. With start 4 and step 8, a
// width of 5 gives (5 - 4 + 7) / 8 = 1. A width of 4 gives 0; without the test, a size below start
// would wrap around.
uint32_t Steps(uint32_t size, uint32_t start, uint32_t step) {
  return size > start ? (size - start + step - 1) / step : 0;
}

// Rows end on a whole byte: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes.
uint64_t RowBytes(uint64_t columns, const PngChunks& png) {
  return (columns * static_cast<uint64_t>(Channels(png.colourType)) * png.depth + 7) / 8;
}

// What the rows of the picture unpack to, each with its filter byte; for an
// interlaced one, the rows of its seven passes.
uint64_t ImageBytes(const PngChunks& png) {
  uint64_t total = 0;
  for (const Pass& p : png.interlace != 0 ? std::span<const Pass>(kAdam7) : std::span<const Pass>(&kWhole, 1)) {
    uint32_t columns = Steps(png.width, p.x, p.dx), rows = Steps(png.height, p.y, p.dy);
    // A pass without columns has no rows in the data, not even their filter bytes. PngSprite skips
    // the same passes, and the two must agree or its offsets would drift. An interlaced 1 x 1
    // picture of 8-bit grey is just the first pass, 2 bytes.
    if (columns > 0) total += rows * (1 + RowBytes(columns, png));
  }
  return total;
}

// The largest picture accepted, 60 x 40 with four 16-bit channels, has 40 rows of 481 bytes, 19240
// in all, so at most 42576 compressed bytes are gathered.
uint64_t MaxCompressed(const PngChunks& png) { return 2 * ImageBytes(png) + 4096; }

std::string TooMuch(const PngChunks& png) { return "too much image data for " + SizeText(png.width, png.height); }

// The source a buffer at a time.
class Input {
 public:
  explicit Input(const PngSource& source, bool& failed) : source_(source), failed_(failed) {}

  // The next `count` bytes into `into`, or past them when it is null.
  bool Read(uint8_t* into, uint64_t count) {
    while (count > 0) {
      // The buffer is refilled only when used up, so a count larger than the buffer takes several
      // turns. On false, part of the bytes may already have been copied.
      if (at_ == end_ && !Fill()) return false;
      auto n = static_cast<std::size_t>(std::min<uint64_t>(count, end_ - at_));
      if (into != nullptr) {
        std::memcpy(into, buffer_.data() + at_, n);
        into += n;
      }
      at_ += n;
      count -= n;
    }
    return true;
  }

 private:
  bool Fill() {
    if (ended_) return false;
    std::size_t got = 0;
    // This sets the caller's flag, by which ReadPngChunks tells a read error from a file that ends
    // early. Either one sets ended_, after which the source is not called again.
    failed_ = !source_(std::span<uint8_t>(buffer_), got);
    at_ = 0;
    end_ = failed_ ? 0 : std::min(got, buffer_.size());
    ended_ = end_ == 0;
    return !ended_;
  }

  // Both are references, so the source and the flag must outlive the Input.
  const PngSource& source_;
  bool& failed_;
  std::vector<uint8_t> buffer_ = std::vector<uint8_t>(1 << 16);  // not on the stack, which is small in the page
  std::size_t at_ = 0, end_ = 0;
  bool ended_ = false;
};

bool Is(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

bool Letters(const uint8_t* type) {
  return std::all_of(type, type + 4, [](uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// Letters has accepted the name before this is called, so messages carry plain letters only.
std::string TypeText(const uint8_t* type) { return std::string(reinterpret_cast<const char*>(type), 4); }

// The header's fields, judged once the size has been: a huge or empty
// picture is refused by its size alone.
bool ReadHeader(const uint8_t* data, PngChunks& png, std::string& error) {
  // The caller has made sure of all 13 bytes. Limiting the size here also keeps the later size
  // sums and allocations small.
  png.width = BigEndian32(data);
  png.height = BigEndian32(data + 4);
  png.depth = data[8];
  png.colourType = data[9];
  png.interlace = data[12];
  if (png.width == 0 || png.height == 0) {
    error = "the image is empty (" + SizeText(png.width, png.height) + ")";
  } else if (png.width > kMaxSpriteWidth || png.height > kMaxSpriteHeight) {
    error = SizeText(png.width, png.height) + " is too large for a sprite (at most 60 x 40)";
  } else if (!DepthAllowed(png.colourType, png.depth)) {
    error = Damaged("colour type " + std::to_string(png.colourType) + " at " + std::to_string(png.depth) +
                    " bits is not a PNG's");
  } else if (data[10] != 0 || data[11] != 0 || png.interlace > 1) {
    error = Damaged("its header names an unknown compression, filter or interlace method");
  }
  // This works because ReadPngChunks clears the error before the first chunk.
  return error.empty();
}

std::string PaletteTooLong(std::size_t length) {
  return Damaged("its palette of " + std::to_string(length) + " bytes is not 1 to 256 colours");
}

// A palette as libpng takes one: an indexed PNG's must be whole, at most
// 256 entries, of which those beyond what its bit depth can number are
// dropped; others' palettes are only suggestions and ignored.
bool ReadPalette(std::span<const uint8_t> data, PngChunks& png, std::string& error) {
  if (png.colourType != 3) return true;
  if (data.empty() || data.size() % 3 != 0 || data.size() > 3 * 256) {
    error = PaletteTooLong(data.size());
    return false;
  }
  // At 2 bits a pixel can number 4 colours, so a palette of 6 entries (18 bytes) is kept as 12
  // bytes.
  std::size_t entries = std::min<std::size_t>(data.size() / 3, std::size_t{1} << png.depth);
  png.palette.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(3 * entries));
  return true;
}

// Transparency that cannot apply is ignored, as libpng ignores it.
void ReadTransparency(std::span<const uint8_t> data, bool paletteSeen, PngChunks& png) {
  // Grey takes one 16-bit value and RGB three; an indexed picture takes one byte an entry, no more
  // than the entries kept. Types 4 and 6 carry their own alpha and take none.
  bool fits = png.colourType == 0   ? data.size() == 2
              : png.colourType == 2 ? data.size() == 6
              : png.colourType == 3 ? paletteSeen && data.size() <= png.palette.size() / 3
                                    : false;
  if (fits) png.transparency.assign(data.begin(), data.end());
}

// The samples of one unfiltered row, one value a sample.
uint32_t Sample(const uint8_t* row, uint64_t index, uint8_t depth) {
  if (depth == 16) return uint32_t{row[2 * index]} << 8 | row[2 * index + 1];
  if (depth == 8) return row[index];
  // Small samples are packed from the high bit down. At depth 2, index 5 starts at bit 10: byte 1,
  // shifted right by 8 - 2 - 2 = 4.
  uint64_t bit = index * depth;
  return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
}

uint8_t Paeth(int a, int b, int c) {
  // Picks the neighbour nearest to a + b - c. For 10, 20 and 12 the estimate is 18, the distances
  // are 8, 2 and 6, and 20 is chosen. Ties go to a, then b; another order would decode different
  // bytes from those encoded.
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Undoes a row's filter in place, `previous` the row above unfiltered (or
// zeros); false for an unknown filter.
bool Unfilter(uint8_t filter, uint8_t* row, const uint8_t* previous, std::size_t length, std::size_t step) {
  // Going left to right matters: row[i - step] must already be unfiltered when it is added. The
  // first pixel has no left neighbour and uses zeros. Sums wrap to a byte, but the average in
  // filter 3 is taken on the full int sum.
  for (std::size_t i = 0; i < length; ++i) {
    int left = i >= step ? row[i - step] : 0, up = previous[i], corner = i >= step ? previous[i - step] : 0;
    switch (filter) {
      case 0: break;
      case 1: row[i] = static_cast<uint8_t>(row[i] + left); break;
      case 2: row[i] = static_cast<uint8_t>(row[i] + up); break;
      case 3: row[i] = static_cast<uint8_t>(row[i] + (left + up) / 2); break;
      case 4: row[i] = static_cast<uint8_t>(row[i] + Paeth(left, up, corner)); break;
      default: return false;
    }
  }
  return true;
}

// A sample scaled to 8 bits as libpng's png_set_expand and png_set_scale_16
// scale it.
uint8_t Eight(uint32_t v, uint8_t depth) {
  switch (depth) {
    case 1: return static_cast<uint8_t>(v * 0xff);
    case 2: return static_cast<uint8_t>(v * 0x55);
    case 4: return static_cast<uint8_t>(v * 0x11);
    case 8: return static_cast<uint8_t>(v);
    default: {
      // Rounds v / 257 without dividing, by correcting the high byte by -1, 0 or 1. 0x12FF has
      // high 18 and low 255: 365 * 65535 >> 24 is 1, giving 19. 0xFF00 gives -127 * 65535 >> 24,
      // which is -1, so 254.
      int32_t high = static_cast<int32_t>(v >> 8), low = static_cast<int32_t>(v & 0xff);
      return static_cast<uint8_t>(high + (((low - high + 128) * 65535) >> 24));
    }
  }
}

// The colour of one pixel of a PNG that is not indexed.
uint8_t Colour(const PngChunks& png, const uint32_t* s) {
  const uint8_t d = png.depth;
  const uint32_t mask = d == 16 ? 0xffff : (1u << d) - 1;
  const auto& t = png.transparency;
  // A transparent value is stored in two bytes whatever the depth. It is compared with the raw
  // samples, since after scaling different 16-bit values could become equal. The size tests come
  // first, so this never indexes an empty vector.
  auto key = [&](int i) { return (uint32_t{t[2 * i]} << 8 | t[2 * i + 1]) & mask; };
  switch (png.colourType) {
    case 0: {
      bool clear = t.size() == 2 && s[0] == key(0);
      return PixelColour(Eight(s[0], d), Eight(s[0], d), Eight(s[0], d), clear ? 0 : 255);
    }
    case 2: {
      bool clear = t.size() == 6 && s[0] == key(0) && s[1] == key(1) && s[2] == key(2);
      return PixelColour(Eight(s[0], d), Eight(s[1], d), Eight(s[2], d), clear ? 0 : 255);
    }
    case 4: return PixelColour(Eight(s[0], d), Eight(s[0], d), Eight(s[0], d), Eight(s[1], d));
    default: return PixelColour(Eight(s[0], d), Eight(s[1], d), Eight(s[2], d), Eight(s[3], d));
  }
}

}  // namespace

// Data longer than the rows need, up to this limit, is still usable: PngSprite reads only the
// first ImageBytes of it.
uint64_t MaxUnpackedImageData(const PngChunks& png) { return 2 * ImageBytes(png) + 1024; }

bool ReadPngChunks(const PngSource& source, PngChunks& png, std::string& error) {
  png = PngChunks{};
  error.clear();
  bool sourceFailed = false;
  Input in(source, sourceFailed);
  auto fail = [&](const std::string& message) {
    // A source that failed overrides the message, as the missing bytes would otherwise pass for a
    // damaged PNG. Passing `error` itself is fine, since a new string is built before the
    // assignment.
    error = sourceFailed ? "cannot read the file" : message;
    return false;
  };
  uint8_t head[8];
  if (!in.Read(head, 8) || std::memcmp(head, kSignature, 8) != 0) return fail("not a PNG file");
  bool headerSeen = false, paletteSeen = false, transparencySeen = false;
  std::vector<uint8_t> data;
  for (;;) {
    if (!in.Read(head, 8)) return fail(kEndsEarly);
    const uint32_t length = BigEndian32(head);
    // Points into head, so the name stays readable until the next chunk's header is read; the
    // checksum goes into its own array.
    const uint8_t* type = head + 4;
    if (length > 0x7FFFFFFFu) return fail(Damaged("a chunk's length is out of range"));
    if (!Letters(type)) return fail(Damaged("a chunk's name is not four letters"));
    const bool image = Is(type, "IDAT");
    if (!headerSeen && !Is(type, "IHDR")) return fail(Damaged("it does not begin with its header"));
    // What no sprite takes is passed over unread; so is an empty IDAT or a
    // second tRNS.
    const bool transparency = Is(type, "tRNS") && !transparencySeen && length <= 256;
    // Bit 0x20 makes the first letter lower case, the mark of an ancillary chunk. The 4 bytes
    // added are the checksum, which is passed over unchecked. A tRNS of more than 256 bytes is
    // skipped this way too.
    if (((type[0] & 0x20) != 0 && !transparency) || (image && length == 0)) {
      if (!in.Read(nullptr, uint64_t{length} + 4)) return fail(kEndsEarly);
      continue;
    }
    if (!image && !transparency && !Is(type, "IHDR") && !Is(type, "PLTE") && !Is(type, "IEND")) {
      return fail(Damaged("it needs a chunk unknown here, " + TypeText(type)));
    }
    if (image) {
      if (png.colourType == 3 && !paletteSeen) return fail(Damaged("it has no palette"));
      // Tested before the resize below, so a huge declared length never gets its memory.
      if (png.compressed.size() + length > MaxCompressed(png)) {
        return fail(TooMuch(png) + " (more than " + std::to_string(MaxCompressed(png)) + " bytes compressed)");
      }
    } else if (length > 3 * 256) {
      // No other chunk a sprite reads is longer than a whole palette.
      return fail(Is(type, "PLTE") ? PaletteTooLong(length)
                                   : Damaged(TypeText(type) + " is " + std::to_string(length) + " bytes long"));
    }
    // Image data is appended to what earlier IDAT chunks gave; any other chunk overwrites the
    // shared buffer.
    const std::size_t at = image ? png.compressed.size() : 0;
    std::vector<uint8_t>& into = image ? png.compressed : data;
    into.resize(at + length);
    uint8_t crc[4];
    if (!in.Read(into.data() + at, length) || !in.Read(crc, 4)) return fail(kEndsEarly);
    std::span<const uint8_t> body(into.data() + at, length);
    if (Crc(Crc(0xFFFFFFFFu, std::span<const uint8_t>(type, 4)), body) != ~BigEndian32(crc)) {
      // transparencySeen stays false here, so a later intact tRNS can still count.
      if (Is(type, "tRNS")) continue;  // an ancillary chunk that is damaged is dropped
      return fail(Damaged("the checksum of its " + TypeText(type) + " is wrong"));
    }
    if (Is(type, "IHDR")) {
      if (headerSeen || length != 13) return fail(Damaged("its header is not one of 13 bytes"));
      headerSeen = true;
      if (!ReadHeader(body.data(), png, error)) return fail(error);
    } else if (Is(type, "PLTE")) {
      if (paletteSeen || !png.compressed.empty()) return fail(Damaged("a palette out of place"));
      paletteSeen = true;
      if (!ReadPalette(body, png, error)) return fail(error);
    } else if (Is(type, "tRNS")) {
      transparencySeen = true;
      // One that comes after image data has begun is ignored, yet still counts as seen.
      if (png.compressed.empty()) ReadTransparency(body, paletteSeen, png);
    } else if (Is(type, "IEND")) {
      if (png.compressed.empty()) return fail(Damaged("it has no image data"));
      // Reading stops at IEND, and whatever follows it is not judged.
      return true;
    }
  }
}

bool ReadPngChunks(std::span<const uint8_t> bytes, PngChunks& png, std::string& error) {
  std::size_t at = 0;
  PngSource source = [&](std::span<uint8_t> into, std::size_t& got) {
    // At the end this gives 0 bytes, which Input takes as the end of the file.
    got = std::min(into.size(), bytes.size() - at);
    if (got > 0) std::memcpy(into.data(), bytes.data() + at, got);
    at += got;
    return true;
  };
  return ReadPngChunks(source, png, error);
}

bool PngSprite(const PngChunks& png, Unpacked how, std::span<const uint8_t> unpacked, SpriteImage& sprite,
               std::string& error) {
  if (how == Unpacked::kTooMuch) {
    error = TooMuch(png) + " (it unpacks to more than " + std::to_string(MaxUnpackedImageData(png)) + " bytes)";
    return false;
  }
  if (how == Unpacked::kNotAStream) {
    error = Damaged("its image data is not a whole compressed stream");
    return false;
  }
  if (unpacked.size() < ImageBytes(png)) {
    error = Damaged("not enough image data");
    return false;
  }
  const int channels = Channels(png.colourType);
  // The filters look back one whole pixel in bytes, but at least one byte: a 1-bit picture gives 1
  // / 8 = 0, raised to 1, and 16-bit RGBA gives 8.
  const std::size_t step = std::max<std::size_t>(1, static_cast<std::size_t>(channels * png.depth / 8));
  const std::size_t count = std::size_t{png.width} * png.height;
  std::vector<uint32_t> samples(count * static_cast<std::size_t>(channels));
  // A copy, because unfiltering works in place and the caller's bytes are const.
  std::vector<uint8_t> rows(unpacked.begin(), unpacked.begin() + static_cast<std::ptrdiff_t>(ImageBytes(png)));
  std::vector<uint8_t> zeros(RowBytes(png.width, png) + 1, 0);
  std::size_t at = 0;
  for (const Pass& p : png.interlace != 0 ? std::span<const Pass>(kAdam7) : std::span<const Pass>(&kWhole, 1)) {
    const uint32_t columns = Steps(png.width, p.x, p.dx), lines = Steps(png.height, p.y, p.dy);
    if (columns == 0) continue;
    const auto length = static_cast<std::size_t>(RowBytes(columns, png));
    // Each pass starts afresh with zeros as the row above. The zeros are as long as a row of the
    // full width, so they cover the narrower passes as well.
    const uint8_t* previous = zeros.data();
    for (uint32_t line = 0; line < lines; ++line) {
      uint8_t* row = rows.data() + at + 1;
      if (!Unfilter(rows[at], row, previous, length, step)) {
        error = Damaged("a row's filter is unknown");
        return false;
      }
      for (uint32_t c = 0; c < columns; ++c) {
        std::size_t pixel = std::size_t{p.y + line * p.dy} * png.width + p.x + c * p.dx;
        for (int k = 0; k < channels; ++k) {
          samples[pixel * static_cast<std::size_t>(channels) + static_cast<std::size_t>(k)] =
              Sample(row, uint64_t{c} * static_cast<uint64_t>(channels) + static_cast<uint64_t>(k), png.depth);
        }
      }
      previous = row;
      at += 1 + length;
    }
  }
  std::array<uint8_t, 256> map{};
  const std::size_t entries = png.palette.size() / 3;
  if (png.colourType == 3) MapPngPalette(png.palette, png.transparency, map);
  sprite.width = static_cast<uint16_t>(png.width);
  sprite.height = static_cast<uint16_t>(png.height);
  sprite.pixels.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (png.colourType != 3) {
      sprite.pixels[i] = Colour(png, &samples[i * static_cast<std::size_t>(channels)]);
    } else if (samples[i] < entries) {
      sprite.pixels[i] = map[samples[i]];
    } else {
      error = Damaged("colour " + std::to_string(samples[i]) + " is not in its palette of " + std::to_string(entries));
      return false;
    }
  }
  return true;
}

}  // namespace orvex
