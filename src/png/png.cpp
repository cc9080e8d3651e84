/*
 * Encodes palette indices as an indexed PNG through libpng, first into memory and then, for a
 * screen, to disk through a FileReplacer. libpng's callbacks append the encoded bytes to the
 * caller's vector and keep the error text. A libpng error jumps back into EncodeIndexedPng, which
 * frees libpng's structs, empties the output and returns false. WriteIndexedPng creates its file
 * only once the encoding has succeeded.
 */
#include "png/png.h"

#include <png.h>

#include <cstdio>
#include <cstring>

#include "machine/palette.h"
#include "system/file_replacer.h"

namespace orvex {
namespace {

// Everything libpng's callbacks touch lives here, outside the frame that
// setjmp returns to twice.
struct WriteState {
  std::vector<uint8_t>* out;
  char message[160];
};

void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
  state->out->insert(state->out->end(), data, data + size);
}

void NoFlush(png_structp) {}

// libpng requires that an error handler never return, so this one jumps to the setjmp in
// EncodeIndexedPng. The text is copied first, cut to 159 characters, since it need not outlive the
// jump.
[[noreturn]] void KeepError(png_structp png, png_const_charp message) {
  auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message);
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

}  // namespace

bool EncodeIndexedPng(int width, int height, std::span<const uint8_t> pixels, std::vector<uint8_t>& out,
                      std::string& error, int transparentIndex) {
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    error = "no pixels to write";
    return false;
  }
  out.clear();
  WriteState state{&out, {}};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, KeepError, IgnoreWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Destroying a null png does nothing, so one call serves both failures.
  if (png == nullptr || info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    error = "out of memory";
    return false;
  }
  // Reached first with 0, and again with 1 when a later libpng call fails. Both pointers are set
  // before this point, so they are still valid to free.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = state.message;
    out.clear();
    return false;
  }
  png_set_write_fn(png, &state, AppendBytes, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  for (int i = 0; i < 256; ++i) {
    palette[i] = {kDefaultPalette[static_cast<std::size_t>(i)].r, kDefaultPalette[static_cast<std::size_t>(i)].g,
                  kDefaultPalette[static_cast<std::size_t>(i)].b};
  }
  png_set_PLTE(png, info, palette, 256);
  png_byte alpha[256];
  if (transparentIndex >= 0 && transparentIndex < 256) {
    std::memset(alpha, 255, sizeof alpha);
    // For index 5 the list has six entries: five of 255, then a 0.
    alpha[transparentIndex] = 0;
    // Entries after the last listed one are opaque, so the list can stop there.
    png_set_tRNS(png, info, alpha, transparentIndex + 1, nullptr);
  }
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, const_cast<png_bytep>(&pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)]));
  }
  // Writes the closing chunk; until then `out` is not a complete PNG.
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool WriteIndexedPng(const std::string& path, const ScreenImage& image, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!EncodeIndexedPng(kScreenWidth, kScreenHeight, image, bytes, error)) {
    error = path + ": cannot write the image (" + error + ")";
    return false;
  }
  FileReplacer file;
  // Commit runs only if Create succeeded, so the message belongs to whichever step failed.
  if (!file.Create(path) || !file.Commit(bytes)) {
    error = path + ": " + file.error();
    return false;
  }
  return true;
}

}  // namespace orvex
