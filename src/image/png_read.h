#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "image/sprite_image.h"

namespace orvex {

// Where a PNG's bytes come from: puts the next bytes into `into` and counts
// them in `got`, none only at the end. False on a read error.
using PngSource = std::function<bool(std::span<uint8_t> into, std::size_t& got)>;

// What of a PNG makes a sprite, read from its chunks: all but the
// unpacking of its image data, which is zlib's in the converter and the
// browser's in the page, so that both decode a PNG with this one reader.
struct PngChunks {
  uint32_t width = 0, height = 0;
  uint8_t depth = 0, colourType = 0, interlace = 0;
  std::vector<uint8_t> palette;       // three bytes an entry
  std::vector<uint8_t> transparency;  // tRNS as it stands, where it counts
  std::vector<uint8_t> compressed;    // the image data chunks, joined
};

// Reads the chunks, as a stream in bounded memory and time whatever they
// declare: the size is judged from the header before anything else, the
// ancillary chunks other than tRNS are skipped unread, and the image data
// is refused beyond what the header's rows could need. False with the
// whole message otherwise.
bool ReadPngChunks(const PngSource& source, PngChunks& png, std::string& error);
bool ReadPngChunks(std::span<const uint8_t> bytes, PngChunks& png, std::string& error);

// The most bytes the image data may unpack to; past it the PNG is refused.
uint64_t MaxUnpackedImageData(const PngChunks& png);

enum class Unpacked { kWhole, kTooMuch, kNotAStream };

// The sprite made of `png` and its image data as unpacked (`unpacked`,
// when `how` is kWhole): indices of an indexed PNG whose palette is the
// default palette or its beginning are kept, any other pixel becomes its
// nearest default colour, one less than half opaque colour 0. False with
// the message otherwise.
bool PngSprite(const PngChunks& png, Unpacked how, std::span<const uint8_t> unpacked, SpriteImage& sprite,
               std::string& error);

}  // namespace orvex
