/*
 * Draws the images of a GIF one after another onto a single canvas and copies it after each, so a
 * test can compare the whole picture shown at a given time.
 */
#include "support/film_reader.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

namespace orvex::test {

Decoded DecodeFilm(const std::filesystem::path& file) {
  Decoded film;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
  if (gif == nullptr || DGifSlurp(gif) != GIF_OK) {
    ADD_FAILURE() << "unreadable GIF " << file;
    if (gif != nullptr) DGifCloseFile(gif, &error);
    return film;
  }
  film.width = gif->SWidth;
  film.height = gif->SHeight;
  EXPECT_NE(gif->SColorMap, nullptr);
  EXPECT_EQ(gif->SColorMap ? gif->SColorMap->ColorCount : 0, 256);
  std::vector<uint8_t> canvas(static_cast<std::size_t>(film.width * film.height), 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    GraphicsControlBlock gcb{};
    EXPECT_EQ(DGifSavedExtensionToGCB(gif, i, &gcb), GIF_OK) << "frame " << i;
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) {
        int code = image.RasterBits[static_cast<std::size_t>(y * d.Width + x)];
        // A transparent code keeps what the earlier frames left at this place.
        if (code != gcb.TransparentColor)
          canvas[static_cast<std::size_t>((d.Top + y) * film.width + d.Left + x)] = static_cast<uint8_t>(code);
      }
    // The start is the length before this frame's delay is added: delays of 5 and 7 give starts 0
    // and 5 and a length of 12.
    film.frames.push_back({film.length, canvas});
    film.length += static_cast<uint64_t>(gcb.DelayTime);
  }
  DGifCloseFile(gif, &error);
  return film;
}

}  // namespace orvex::test
