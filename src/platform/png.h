#pragma once
#include <string>

#include "platform/view.h"

namespace orvex {

// Writes a 320 x 200 8-bit indexed PNG whose palette is the default palette
// and whose pixel values are the palette indices. Returns false and sets
// `error` when the file cannot be written.
bool WriteIndexedPng(const std::string& path, const ScreenImage& image, std::string& error);

}  // namespace orvex
