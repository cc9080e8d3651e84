#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "machine/view.h"

namespace orvex {

// Encodes a width x height 8-bit indexed PNG whose palette is the default
// palette and whose pixel values are the palette indices, `pixels` row by
// row. A `transparentIndex` of 0..255 marks that colour fully transparent.
// Returns false and sets `error` when libpng refuses.
bool EncodeIndexedPng(int width, int height, std::span<const uint8_t> pixels, std::vector<uint8_t>& out,
                      std::string& error, int transparentIndex = -1);

// Writes the 320 x 200 screen as such a PNG, whole or not at all (see
// FileReplacer). Returns false and sets `error` when it cannot.
bool WriteIndexedPng(const std::string& path, const ScreenImage& image, std::string& error);

}  // namespace orvex
