#pragma once
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace orvex {

// Where a PNG's bytes come from: puts the next bytes into `into` and counts
// them in `got`, none only at the end. False on a read error.
using PngSource = std::function<bool(std::span<uint8_t> into, std::size_t& got)>;

// The PNG as the decoder is given it, read from its source a buffer at a
// time. Ancillary chunks other than tRNS are skipped unread by anyone, so
// no chunk's declared length ever becomes an allocation; the image data is
// bounded by what the header's rows need, both compressed and unpacked, so
// no stream of excess is ever inflated far. Plain data only: it lives
// through a longjmp out of libpng, and PngInputEnd frees what it holds.
struct PngInput {
  const PngSource* source = nullptr;
  uint8_t buffer[1 << 16] = {};
  std::size_t at = 0, end = 0;
  bool sourceEnded = false, sourceFailed = false;

  bool signatureRead = false;
  // Bytes of the current chunk still to pass on: first those read ahead to
  // be looked at (its header, and the data of IHDR), then the rest of it
  // (data and CRC) straight from the source, the first `imageLeft` of them
  // image data.
  uint8_t head[8 + 13] = {};
  std::size_t headAt = 0, headLength = 0;
  uint64_t left = 0;
  uint32_t imageLeft = 0;
  bool transparencySeen = false;

  // Set once the header is seen.
  uint32_t width = 0, height = 0;
  uint64_t rowBytes = 0;  // what the rows need unpacked, filter bytes included
  uint64_t compressed = 0, unpacked = 0;

  z_stream z{};
  bool zStarted = false;
  uint8_t scratch[4096] = {};

  // A refusal that is the whole message, not a sign of damage.
  char refusal[160] = {};
};

// Fills `into` with the next `count` bytes of the filtered stream. On
// failure returns a message for libpng's error (`refusal` set when it is a
// refusal rather than damage); nullptr on success.
const char* PngInputRead(PngInput& in, uint8_t* into, std::size_t count);
void PngInputEnd(PngInput& in);

// The most image data a w x h picture may bring: its rows' bytes at most
// twice over, and a little room for the compressor's own framing.
uint64_t MaxUnpackedImageData(uint64_t rowBytes);
uint64_t MaxCompressedImageData(uint64_t rowBytes);

}  // namespace orvex
