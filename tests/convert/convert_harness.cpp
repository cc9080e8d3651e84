/*
 * Gives the converter tests their tools: running the real program in a child process, building PNG
 * files both valid and deliberately broken, and reading results back. RunConvert forks, redirects
 * the console to files, applies the limits asked for and collects status and output once the child
 * has ended. Valid pictures go through libpng in MakePng, while the chunk functions assemble bytes
 * by hand so that a test can write what libpng would refuse. ReadIndexedPng closes the circle by
 * handing back stored indices and palette.
 */
#include "convert/convert_harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "files/files_harness.h"
#include "support/replay_harness.h"

namespace orvex::test {
namespace {

namespace fs = std::filesystem;

// Most significant byte first, the order PNG uses for lengths, sizes and checksums.
std::string Be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// libpng hands back the pointer given to png_set_write_fn, here the string that MakePng returns.
void AppendToString(png_structp png, png_bytep data, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}
// A string needs no flushing, but a null flush function would make libpng use its default, which
// treats the pointer as a FILE.
void NoFlush(png_structp) {}

}  // namespace

fs::path FreshDirectory() { return TempDir("convert-test"); }

ConvertRun RunConvert(const fs::path& dir, const std::vector<std::string>& args, ConvertLimits limits) {
  fs::path console = FreshDirectory();
  std::string out = (console / "stdout").string(), err = (console / "stderr").string();
  std::string peak = (console / "peak").string();
  // Holds bare pointers into args, peak and string literals, so those strings must stay alive and
  // unchanged until execv. The list is built before fork, leaving the child little to do.
  std::vector<const char*> argv;
  if (limits.measureMemory) argv = {"/usr/bin/time", "-f", "%M", "-o", peak.c_str()};
  argv.push_back(ORVEX_CONVERT_PATH);
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  ConvertRun run;
  pid_t child = fork();
  if (child == 0) {
    // The console files are opened before chdir, so their paths are resolved from the test's own
    // directory. Failures in the child leave through _exit, which skips the exit handlers and
    // buffered output copied from the test process: 125 means the setup failed, 127 that the
    // program could not be started.
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 || chdir(dir.c_str()) != 0) _exit(125);
    if (limits.fileSize > 0) {
      // An ignored signal stays ignored across execv, so without this reset a setting inherited
      // from the test's parent could hide that the program does not ignore it.
      std::signal(SIGXFSZ, SIG_DFL);  // the program itself must ignore it
      // The limit survives execv and covers the redirected console files as well, so a run's
      // messages must fit within it too.
      rlimit limit{limits.fileSize, limits.fileSize};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
    }
    execv(argv[0], const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  int raw = 0;
  // The status stays -1 if fork or waitpid fails, as well as after a signal.
  if (child > 0 && waitpid(child, &raw, 0) == child) run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  if (limits.measureMemory) {
    // GNU time's own line about a failed program comes first.
    std::string measured = ReadBytes(peak);
    // Finds the start of the last line, skipping the final newline. For a status line followed by
    // "5120" the result is 5120; with the number alone there is no earlier newline and reading
    // starts at 0. An empty text gives 0.
    std::size_t last = measured.find_last_of('\n', measured.size() >= 2 ? measured.size() - 2 : 0);
    run.peakKilobytes = std::atol(measured.c_str() + (last == std::string::npos ? 0 : last + 1));
  }
  run.out = ReadBytes(out);
  run.err = ReadBytes(err);
  return run;
}

// The temporary stream closes at the end of the statement, so the bytes are written out before a
// converter run starts.
void WriteBytes(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

PngPicture Picture(int w, int h, int colourType, int depth, std::vector<int> samples, std::vector<Rgb> palette,
                   std::vector<uint8_t> alphas, std::vector<int> colourKey) {
  PngPicture p;
  p.width = w;
  p.height = h;
  p.colourType = colourType;
  p.depth = depth;
  p.samples = std::move(samples);
  p.palette = std::move(palette);
  p.alphas = std::move(alphas);
  p.colourKey = std::move(colourKey);
  return p;
}

std::string MakePng(const PngPicture& pic) {
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  int channels = pic.colourType == PNG_COLOR_TYPE_RGB          ? 3
                 : pic.colourType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                 : pic.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                               : 1;
  int bitsPerPixel = channels * pic.depth;
  // A row is rounded up to whole bytes: 3 pixels of 1 bit take (3 + 7) / 8 = 1. The bytes must
  // start as zero because small samples are merged in with |=.
  std::vector<std::vector<png_byte>> rows(
      static_cast<std::size_t>(pic.height),
      std::vector<png_byte>(static_cast<std::size_t>((pic.width * bitsPerPixel + 7) / 8)));
  for (int y = 0; y < pic.height; ++y) {
    for (int s = 0; s < pic.width * channels; ++s) {
      // Too few samples make at() throw; surplus ones are ignored.
      auto v = static_cast<unsigned>(pic.samples.at(static_cast<std::size_t>(y * pic.width * channels + s)));
      auto& row = rows[static_cast<std::size_t>(y)];
      if (pic.depth == 16) {
        row[static_cast<std::size_t>(2 * s)] = static_cast<png_byte>(v >> 8);
        row[static_cast<std::size_t>(2 * s + 1)] = static_cast<png_byte>(v);
      } else if (pic.depth == 8) {
        row[static_cast<std::size_t>(s)] = static_cast<png_byte>(v);
      } else {
        int bit = s * pic.depth;
        // The leftmost sample goes into the highest bits. At 4 bits, samples 15, 0, 7, 9 shift by
        // 4, 0, 4, 0 and give the bytes F0 79. A value too large for the depth would spill into
        // its neighbour.
        row[static_cast<std::size_t>(bit / 8)] |= static_cast<png_byte>(v << (8 - pic.depth - bit % 8));
      }
    }
  }
  // Everything with a destructor exists before setjmp.
  std::vector<png_color> palette;
  for (const Rgb& c : pic.palette) palette.push_back({c.r, c.g, c.b});
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  // libpng reports errors by jumping back here, past the normal return path. The test is marked as
  // failed and gets an empty string.
  if (setjmp(png_jmpbuf(png))) {
    ADD_FAILURE() << "libpng refused the test picture";
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &bytes, AppendToString, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(pic.width), static_cast<png_uint_32>(pic.height), pic.depth,
               pic.colourType, pic.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_color_16 key{};
  if (pic.colourKey.size() == 1) key.gray = static_cast<png_uint_16>(pic.colourKey[0]);
  if (pic.colourKey.size() == 3) {
    key.red = static_cast<png_uint_16>(pic.colourKey[0]);
    key.green = static_cast<png_uint_16>(pic.colourKey[1]);
    key.blue = static_cast<png_uint_16>(pic.colourKey[2]);
  }
  // Palette alphas take precedence: if a picture has both, the colour key is not written. The list
  // may be shorter than the palette, and PNG counts the remaining entries as opaque.
  if (!pic.alphas.empty()) {
    png_set_tRNS(png, info, const_cast<png_bytep>(pic.alphas.data()), static_cast<int>(pic.alphas.size()), nullptr);
  } else if (!pic.colourKey.empty()) {
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  png_write_info(png, info);
  // Takes whole rows and makes the Adam7 passes itself, so interlaced pictures need no extra loop.
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

// The length counts the data alone, while the CRC covers type and data. An empty IEND therefore
// has length 0 and takes 12 bytes.
std::string PngChunk(const std::string& type, const std::string& data) {
  std::string body = type + data;
  auto crc =
      static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
  return Be32(static_cast<uint32_t>(data.size())) + body + Be32(crc);
}

std::string PngHeaderOnly(uint32_t w, uint32_t h) {
  // The explicit 5 is needed because the literal contains zero bytes, at which a plain conversion
  // would stop.
  std::string ihdr = Be32(w) + Be32(h) + std::string("\x08\x03\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) + PngChunk("IEND", "");
}

std::string PngSignature() { return std::string("\x89PNG\r\n\x1a\n", 8); }

std::string PngHeader(uint32_t w, uint32_t h, int depth, int colourType) {
  return PngChunk("IHDR",
                  Be32(w) + Be32(h) + std::string{static_cast<char>(depth), static_cast<char>(colourType), 0, 0, 0});
}

std::string RgbaHeader(uint32_t w, uint32_t h) { return PngHeader(w, h, 8, 6); }

std::string RgbaRows(int w, int h) {
  std::string rows;
  for (int y = 0; y < h; ++y) {
    // Each PNG row opens with its filter type, here 0 for unfiltered. A 60 x 40 picture thus has
    // 40 * (1 + 240) = 9640 bytes.
    rows += '\0';
    for (int x = 0; x < 4 * w; ++x) rows += static_cast<char>(x * 7 + y);
  }
  return rows;
}

std::string Compress(const std::string& bytes) {
  // compressBound is the worst case, so the output fits in one call; compress2 then sets length to
  // the size really used.
  uLongf length = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(length, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(bytes.data()),
            static_cast<uLong>(bytes.size()), 9);
  out.resize(length);
  return out;
}

std::string FloodedImageData(const std::string& rows, std::size_t length) {
  z_stream z{};
  deflateInit(&z, 9);
  // Takes its input by value because zlib wants a writable pointer. The spare room lets a single
  // deflate call consume all the input and finish the flush.
  auto deflateAll = [&z](std::string in) {
    std::string out(deflateBound(&z, static_cast<uLong>(in.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FULL_FLUSH);
    out.resize(out.size() - z.avail_out);
    return out;
  };
  // After a full flush a block stands alone, so copies of it follow on.
  std::string data = deflateAll(rows);
  // Must come after the rows: the zlib header is written with the first output, so this block has
  // none and can be repeated in mid-stream.
  std::string zeros = deflateAll(std::string(std::size_t{1} << 20, '\0'));
  deflateEnd(&z);
  while (data.size() < length) data += zeros;
  // Cuts to the exact length, which may fall inside a block, or inside the rows if length is that
  // small.
  data.resize(length);
  return data;
}

IndexedPng ReadIndexedPng(const fs::path& file) {
  IndexedPng result;
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) return result;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Reached on any libpng error, possibly after some fields were filled, so a caller must look at
  // ok before the rest.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    result.ok = false;
    return result;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  result.width = png_get_image_width(png, info);
  result.height = png_get_image_height(png, info);
  // Other kinds of PNG leave ok false although width and height are already set. Interlaced files
  // are left out because the single pass below would not give their full rows.
  if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE && png_get_bit_depth(png, info) == 8 &&
      png_get_interlace_type(png, info) == PNG_INTERLACE_NONE) {
    png_colorp palette = nullptr;
    int entries = 0;
    png_get_PLTE(png, info, &palette, &entries);
    // The palette belongs to libpng and goes away with the read structure, so it is copied.
    for (int i = 0; i < entries; ++i) result.palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
    png_bytep alphas = nullptr;
    int count = 0;
    if (png_get_tRNS(png, info, &alphas, &count, nullptr) != 0) result.alphas.assign(alphas, alphas + count);
    result.pixels.resize(std::size_t{result.width} * result.height);
    for (uint32_t y = 0; y < result.height; ++y) png_read_row(png, &result.pixels[y * result.width], nullptr);
    // Reads on to the end chunk, so a file cut off after its pixels still fails; ok is set only
    // after that.
    png_read_end(png, nullptr);
    result.ok = true;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return result;
}

}  // namespace orvex::test
