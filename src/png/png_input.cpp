#include "png/png_input.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "image/sprite_format.h"

namespace orvex {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr const char* kEndsEarly = "the file ends too early";

uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

bool Is(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

bool Letters(const uint8_t* type) {
  return std::all_of(type, type + 4, [](uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// Ancillary chunks (a lower-case first letter) say nothing about the pixels
// a sprite takes, except tRNS.
bool Unused(const uint8_t* type) { return Letters(type) && (type[0] & 0x20) != 0 && !Is(type, "tRNS"); }

const char* Refuse(PngInput& in, const std::string& message) {
  std::snprintf(in.refusal, sizeof in.refusal, "%s", message.c_str());
  return in.refusal;
}

// Refills the buffer once it is used up; false at the end of the source or
// on a read error, and from then on.
bool Fill(PngInput& in) {
  if (in.at < in.end) return true;
  if (in.sourceEnded) return false;
  std::size_t got = 0;
  in.sourceFailed = !(*in.source)(std::span<uint8_t>(in.buffer, sizeof in.buffer), got);
  in.at = 0;
  in.end = in.sourceFailed ? 0 : std::min(got, sizeof in.buffer);
  in.sourceEnded = in.end == 0;
  return !in.sourceEnded;
}

// Moves the next `count` bytes of the source into `into`, or past them
// when `into` is null.
bool ReadOrSkip(PngInput& in, uint8_t* into, uint64_t count) {
  while (count > 0) {
    if (!Fill(in)) return false;
    auto n = static_cast<std::size_t>(std::min<uint64_t>(count, in.end - in.at));
    if (into != nullptr) {
      std::memcpy(into, in.buffer + in.at, n);
      into += n;
    }
    in.at += n;
    count -= n;
  }
  return true;
}

std::string SizeText(uint32_t w, uint32_t h) { return std::to_string(w) + " x " + std::to_string(h) + " pixels"; }

uint64_t RowsBytes(uint64_t w, uint64_t h, uint64_t bitsPerPixel) { return h * (1 + (w * bitsPerPixel + 7) / 8); }

// What the rows of the picture unpack to, each with its filter byte; for
// an interlaced one, the rows of the seven passes.
uint64_t ImageBytes(uint32_t w, uint32_t h, uint8_t depth, uint8_t colourType, uint8_t interlace) {
  uint64_t channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
  uint64_t bits = channels * std::min<uint64_t>(depth, 16);
  if (interlace == 0) return RowsBytes(w, h, bits);
  uint64_t total = 0;
  for (int pass = 0; pass < PNG_INTERLACE_ADAM7_PASSES; ++pass) {
    uint64_t columns = PNG_PASS_COLS(w, pass);
    if (columns > 0) total += RowsBytes(columns, PNG_PASS_ROWS(h, pass), bits);
  }
  return total;
}

// The header is judged before libpng sees it, so a huge image is refused
// by its size and never decoded.
const char* ReadHeader(PngInput& in, const uint8_t* data) {
  in.width = BigEndian32(data);
  in.height = BigEndian32(data + 4);
  if (in.width == 0 || in.height == 0) return Refuse(in, "the image is empty (" + SizeText(in.width, in.height) + ")");
  if (in.width > kMaxSpriteWidth || in.height > kMaxSpriteHeight) {
    return Refuse(in, SizeText(in.width, in.height) + " is too large for a sprite (at most 60 x 40)");
  }
  in.rowBytes = ImageBytes(in.width, in.height, data[8], data[9], data[12]);
  return nullptr;
}

std::string TooMuch(const PngInput& in) { return "too much image data for " + SizeText(in.width, in.height); }

// Unpacks the image data beside libpng, into nowhere, only to count it.
// libpng bounds none of it: its sequential reader unpacks all that follows
// the last row within that row's png_read_row, however much (its user and
// chunk limits bound chunks, not the stream), and its progressive reader,
// like libspng, stops at the last row but takes any excess, so neither can
// tell a few stray bytes, which are taken, from a flood, which is refused.
const char* CountUnpacked(PngInput& in, uint8_t* data, std::size_t count) {
  if (!in.zStarted) {
    if (inflateInit(&in.z) != Z_OK) return "out of memory";
    in.zStarted = true;
  }
  in.z.next_in = data;
  in.z.avail_in = static_cast<uInt>(count);
  while (in.z.avail_in > 0) {
    in.z.next_out = in.scratch;
    in.z.avail_out = sizeof in.scratch;
    int result = inflate(&in.z, Z_NO_FLUSH);
    in.unpacked += sizeof in.scratch - in.z.avail_out;
    if (in.unpacked > MaxUnpackedImageData(in.rowBytes)) {
      return Refuse(in, TooMuch(in) + " (it unpacks to more than " + std::to_string(MaxUnpackedImageData(in.rowBytes)) +
                            " bytes)");
    }
    // What follows the end of the stream is libpng's to complain of.
    if (result == Z_STREAM_END) break;
    if (result != Z_OK) return in.z.msg != nullptr ? in.z.msg : "the image data is not a valid compressed stream";
  }
  return nullptr;
}

const char* ReadSignature(PngInput& in) {
  if (!ReadOrSkip(in, in.head, 8) || std::memcmp(in.head, kSignature, 8) != 0) return Refuse(in, "not a PNG file");
  in.signatureRead = true;
  in.headAt = 0;
  in.headLength = 8;
  return nullptr;
}

// Chunks libpng is spared: those no sprite uses, an empty IDAT (it says
// nothing) and a second tRNS (it would only be ignored). Skipping them
// keeps libpng's work bounded by the image data.
bool SkippedUnread(const PngInput& in, uint32_t length, const uint8_t* type) {
  return Unused(type) || (Is(type, "IDAT") && length == 0) || (Is(type, "tRNS") && in.transparencySeen);
}

// Reads the header of the next chunk that libpng is to see.
const char* NextChunk(PngInput& in) {
  const uint8_t* type = in.head + 4;
  uint32_t length = 0;
  for (;;) {
    if (!ReadOrSkip(in, in.head, 8)) return kEndsEarly;
    length = BigEndian32(in.head);
    if (length > 0x7FFFFFFFu) return "a chunk's length is out of range";
    if (!SkippedUnread(in, length, type)) break;
    if (!ReadOrSkip(in, nullptr, uint64_t{length} + 4)) return kEndsEarly;
  }
  const bool image = Is(type, "IDAT");
  in.transparencySeen = in.transparencySeen || Is(type, "tRNS");
  in.headAt = 0;
  in.headLength = 8;
  in.left = uint64_t{length} + 4;
  in.imageLeft = image ? length : 0;
  if (Is(type, "IHDR") && length == 13) {
    if (!ReadOrSkip(in, in.head + 8, 13)) return kEndsEarly;
    in.headLength += 13;
    in.left = 4;
    return ReadHeader(in, in.head + 8);
  }
  if (image) {
    in.compressed += length;
    if (in.compressed > MaxCompressedImageData(in.rowBytes)) {
      return Refuse(in, TooMuch(in) + " (more than " + std::to_string(MaxCompressedImageData(in.rowBytes)) +
                            " bytes compressed)");
    }
  }
  return nullptr;
}

}  // namespace

uint64_t MaxUnpackedImageData(uint64_t rowBytes) { return 2 * rowBytes + 1024; }
uint64_t MaxCompressedImageData(uint64_t rowBytes) { return 2 * rowBytes + 4096; }

const char* PngInputRead(PngInput& in, uint8_t* into, std::size_t count) {
  while (count > 0) {
    std::size_t n = 0;
    if (in.headAt < in.headLength) {
      n = std::min(count, in.headLength - in.headAt);
      std::memcpy(into, in.head + in.headAt, n);
      in.headAt += n;
    } else if (in.left > 0) {
      n = static_cast<std::size_t>(std::min<uint64_t>(count, in.left));
      if (!ReadOrSkip(in, into, n)) return kEndsEarly;
      in.left -= n;
      auto imageBytes = static_cast<uint32_t>(std::min<uint64_t>(n, in.imageLeft));
      in.imageLeft -= imageBytes;
      if (imageBytes > 0) {
        if (const char* error = CountUnpacked(in, into, imageBytes)) return error;
      }
    } else if (const char* error = in.signatureRead ? NextChunk(in) : ReadSignature(in)) {
      return error;
    }
    into += n;
    count -= n;
  }
  return nullptr;
}

void PngInputEnd(PngInput& in) {
  if (in.zStarted) inflateEnd(&in.z);
  in.zStarted = false;
}

}  // namespace orvex
