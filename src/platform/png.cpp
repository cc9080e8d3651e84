/*
 * Writes a screen image through libpng, storing its bytes unchanged as indices into the default
 * palette. Each failure path releases the libpng structures and the file before returning false
 * with a message.
 */
#include "platform/png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/palette.h"

namespace orvex {

bool WriteIndexedPng(const std::string& path, const ScreenImage& image, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(f);
    error = path + ": out of memory";
    return false;
  }
  // libpng reports an error by jumping back here, so this must be set before the first call that
  // writes. The jump skips the rest of the function, hence the clean-up here.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    error = path + ": cannot write the image";
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  for (int i = 0; i < 256; ++i) {
    palette[i] = {kDefaultPalette[static_cast<std::size_t>(i)].r, kDefaultPalette[static_cast<std::size_t>(i)].g,
                  kDefaultPalette[static_cast<std::size_t>(i)].b};
  }
  png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  for (int y = 0; y < kScreenHeight; ++y) {
    png_write_row(png, const_cast<png_bytep>(&image[static_cast<std::size_t>(y * kScreenWidth)]));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the file only on closing, so a full disk can first show here.
  if (std::fclose(f) != 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace orvex
