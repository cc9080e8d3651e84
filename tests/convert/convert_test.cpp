// orvex-convert through the real binary: what it writes, what it refuses
// and what a user reads on the console.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "convert/convert_harness.h"
#include "files/files_harness.h"
#include "system/temporary_files.h"
#include "system/version.h"

namespace orvex::test {
namespace {

namespace fs = std::filesystem;

int Pattern(int x, int y) { return (x * 7 + y * 31 + 1) & 0xFF; }

bool IsDefaultPalette(const std::vector<Rgb>& palette) {
  if (palette.size() != 256) return false;
  for (std::size_t i = 0; i < 256; ++i) {
    const Rgb& a = palette[i];
    const Rgb& b = kDefaultPalette[i];
    if (a.r != b.r || a.g != b.g || a.b != b.b) return false;
  }
  return true;
}

// The sprite file the converter writes for these pixels: whole block, zero filler.
std::string Sprite(int w, int h, const std::vector<int>& pixels) {
  std::string bytes = {static_cast<char>(w), 0, static_cast<char>(h), 0};
  for (int v : pixels) bytes += static_cast<char>(v);
  bytes.resize(BlockSize(w, h), '\0');
  return bytes;
}

std::vector<Rgb> DefaultPalette(std::size_t entries = 256) {
  return std::vector<Rgb>(kDefaultPalette.begin(), kDefaultPalette.begin() + static_cast<std::ptrdiff_t>(entries));
}

// Sprite files of every size class to PNGs in one run and back in another:
// the PNGs hold the indices in the default palette, and what comes back is
// the sprite file itself. A file cut inside its filler or followed by
// other bytes is still that sprite and comes back whole.
TEST(Convert, SpriteFilesRoundTripThroughPng) {
  const struct {
    int w, h;
    std::size_t length;  // 0: the whole block
    std::string extra;
  } cases[] = {{1, 1, 0, ""},   {8, 8, 0, ""},   {10, 10, 0, ""},    {16, 16, 0, ""},
               {20, 15, 0, ""}, {32, 32, 0, ""}, {60, 40, 0, ""},    {59, 39, 0, ""},
               {60, 1, 0, ""},  {1, 40, 0, ""},  {7, 3, 4 + 21, ""}, {9, 2, 0, std::string(300, '\xAB')}};
  fs::path dir = FreshDirectory();
  fs::create_directory(dir / "png");
  fs::create_directory(dir / "back");
  std::vector<std::string> sprites;
  for (const auto& c : cases) {
    std::string name = std::to_string(c.w) + "x" + std::to_string(c.h) + ".TPS";
    WriteBytes(dir / name, SpriteBytes(c.w, c.h, c.length ? c.length : BlockSize(c.w, c.h), Pattern) + c.extra);
    sprites.push_back(name);
  }
  std::vector<std::string> args = {"-o", "png"};
  args.insert(args.end(), sprites.begin(), sprites.end());
  ConvertRun there = RunConvert(dir, args);
  ASSERT_EQ(there.status, 0) << there.err;
  EXPECT_EQ(there.out + there.err, "");

  std::vector<std::string> back = {"--output=back"};
  for (const auto& c : cases) {
    std::string base = std::to_string(c.w) + "x" + std::to_string(c.h);
    SCOPED_TRACE(base);
    IndexedPng png = ReadIndexedPng(dir / "png" / (base + ".png"));
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, static_cast<uint32_t>(c.w));
    EXPECT_EQ(png.height, static_cast<uint32_t>(c.h));
    EXPECT_TRUE(IsDefaultPalette(png.palette));
    EXPECT_TRUE(png.alphas.empty());
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) ASSERT_EQ(png.pixels[static_cast<std::size_t>(y * c.w + x)], Pattern(x, y));
    back.push_back("png/" + base + ".png");
  }
  ConvertRun again = RunConvert(dir, back);
  ASSERT_EQ(again.status, 0) << again.err;
  for (const auto& c : cases) {
    std::string base = std::to_string(c.w) + "x" + std::to_string(c.h);
    EXPECT_EQ(ReadBytes(dir / "back" / (base + ".TPS")), SpriteBytes(c.w, c.h, BlockSize(c.w, c.h), Pattern)) << base;
  }
}

// -s 3 makes each pixel a 3 x 3 block; -t makes colour 0 transparent, and
// such a PNG (at scale 1) converts back to the same sprite.
TEST(Convert, ScaleAndTransparency) {
  fs::path dir = FreshDirectory();
  WriteBytes(dir / "s.TPS", Sprite(2, 2, {0, 40, 15, 200}));
  ConvertRun scaled = RunConvert(dir, {"-s", "3", "-v", "s.TPS"});
  ASSERT_EQ(scaled.status, 0) << scaled.err;
  EXPECT_EQ(scaled.out, "s.TPS -> s.png\n");
  IndexedPng big = ReadIndexedPng(dir / "s.png");
  ASSERT_TRUE(big.ok);
  ASSERT_EQ(big.width, 6u);
  ASSERT_EQ(big.height, 6u);
  const int want[2][2] = {{0, 40}, {15, 200}};
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(big.pixels[static_cast<std::size_t>(y * 6 + x)], want[y / 3][x / 3]);

  fs::create_directory(dir / "t");
  ConvertRun clear = RunConvert(dir, {"-t", "-o", "t", "s.TPS"});
  ASSERT_EQ(clear.status, 0) << clear.err;
  IndexedPng see = ReadIndexedPng(dir / "t" / "s.png");
  ASSERT_TRUE(see.ok);
  EXPECT_EQ(see.alphas, std::vector<uint8_t>{0});
  EXPECT_TRUE(IsDefaultPalette(see.palette));
  ASSERT_EQ(RunConvert(dir, {"t/s.png"}).status, 0);
  EXPECT_EQ(ReadBytes(dir / "t" / "s.TPS"), Sprite(2, 2, {0, 40, 15, 200}));
}

// Every kind of PNG becomes sprite colours: a palette that is the default
// one (or its beginning) keeps its indices, duplicates of black included;
// anything else takes the nearest default colour by the redmean distance,
// ties to the lowest index; less than half opaque is colour 0.
TEST(Convert, PngPixelsBecomeDefaultColours) {
  using C = std::vector<int>;
  std::vector<Rgb> other = {{255, 255, 255}, {0, 0, 0}, {250, 5, 3}, {52, 162, 15}};
  std::vector<uint8_t> halfClear(256, 255);
  halfClear[3] = 127;
  halfClear[4] = 128;
  const struct {
    const char* name;
    PngPicture png;
    C sprite;
  } cases[] = {
      {"default palette",
       Picture(5, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 16, 255, 248, 37}, DefaultPalette()),
       {0, 16, 255, 248, 37}},
      {"its first 16 colours, 4 bits",
       Picture(4, 1, PNG_COLOR_TYPE_PALETTE, 4, {15, 0, 7, 9}, DefaultPalette(16)),
       {15, 0, 7, 9}},
      {"another palette", Picture(4, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2, 3}, other), {15, 0, 40, 2}},
      {"default palette, alpha 127 and 128",
       Picture(5, 1, PNG_COLOR_TYPE_PALETTE, 8, {3, 4, 5, 255, 3}, DefaultPalette(), halfClear),
       {0, 4, 5, 255, 0}},
      {"RGB",
       Picture(7, 1, PNG_COLOR_TYPE_RGB, 8,
               {0, 0, 0, 255, 255, 255, 170, 85, 0, 250, 5, 3, 128, 128, 128, 52, 162, 15, 1, 1, 1}),
       // (52, 162, 15) is green 2 to the eye and by redmean, olive 118 by plain RGB distance
       {0, 15, 6, 40, 25, 2, 0}},
      {"RGBA",
       Picture(3, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {255, 0, 0, 127, 255, 0, 0, 128, 255, 255, 255, 0}),
       {0, 40, 0}},
      {"RGB, 16 bits", Picture(2, 1, PNG_COLOR_TYPE_RGB, 16, {0xFFFF, 0, 0, 0xAAAA, 0x5555, 0}), {40, 6}},
      {"RGB with a transparent colour",
       Picture(2, 1, PNG_COLOR_TYPE_RGB, 8, {0, 0, 255, 0, 0, 254}, {}, {}, {0, 0, 255}),
       {0, 32}},
      {"grey", Picture(3, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 255, 130}), {0, 15, 25}},
      {"grey, 1 bit", Picture(3, 1, PNG_COLOR_TYPE_GRAY, 1, {1, 0, 1}), {15, 0, 15}},
      {"grey and alpha", Picture(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {255, 0, 255, 255}), {0, 15}},
  };
  fs::path dir = FreshDirectory();
  std::vector<std::string> files;
  int n = 0;
  for (const auto& c : cases) {
    files.push_back("p" + std::to_string(n++) + ".png");
    WriteBytes(dir / files.back(), MakePng(c.png));
  }
  // Interlaced, with rows of many colours: each of the seven passes lands.
  PngPicture laced = Picture(9, 9, PNG_COLOR_TYPE_PALETTE, 8, {}, DefaultPalette());
  laced.interlaced = true;
  for (int i = 0; i < 81; ++i) laced.samples.push_back(Pattern(i % 9, i / 9));
  WriteBytes(dir / "laced.png", MakePng(laced));
  files.push_back("laced.png");

  ConvertRun run = RunConvert(dir, files);
  ASSERT_EQ(run.status, 0) << run.err;
  n = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(ReadBytes(dir / ("p" + std::to_string(n++) + ".TPS")), Sprite(c.png.width, c.png.height, c.sprite))
        << c.name;
  }
  EXPECT_EQ(ReadBytes(dir / "laced.TPS"), SpriteBytes(9, 9, BlockSize(9, 9), Pattern));
}

// A file that cannot be converted is named with the reason, the status is
// 1, and the output of an earlier run stays as it was with nothing beside it.
TEST(Convert, RefusedInputsWriteNothing) {
  std::string good = MakePng(Picture(8, 8, PNG_COLOR_TYPE_PALETTE, 8, std::vector<int>(64, 7), DefaultPalette()));
  std::string badCrc = good;
  badCrc[badCrc.size() - 20] ^= 0x40;  // inside the image data
  auto header = [](int depth, int colourType) { return PngSignature() + PngHeader(2, 1, depth, colourType); };
  const std::string pixels = PngChunk("IDAT", Compress(std::string("\0\0\0\0\0\0\0", 7))), end = PngChunk("IEND", "");
  const struct {
    const char* name;
    std::string input;
    std::string bytes;
    std::string message;
    bool directory = false;
    std::uintmax_t grownTo = 0;  // a sparse file of that size
  } cases[] = {
      {"61 wide", "a.png", MakePng(Picture(61, 40, PNG_COLOR_TYPE_GRAY, 8, std::vector<int>(61 * 40, 0))),
       "61 x 40 pixels is too large for a sprite (at most 60 x 40)"},
      {"41 high", "a.png", MakePng(Picture(60, 41, PNG_COLOR_TYPE_GRAY, 8, std::vector<int>(60 * 41, 0))),
       "60 x 41 pixels is too large for a sprite (at most 60 x 40)"},
      {"beyond libpng's limits", "a.png", PngHeaderOnly(3000000, 1),
       "3000000 x 1 pixels is too large for a sprite (at most 60 x 40)"},
      {"no pixels", "a.png", PngHeaderOnly(0, 5), "the image is empty (0 x 5 pixels)"},
      {"text", "a.png", "GIF89a, or so they say\n", "not a PNG file"},
      {"an empty PNG file", "a.png", "", "not a PNG file"},
      {"cut in half", "a.png", good.substr(0, good.size() / 2), "damaged PNG (the file ends too early)"},
      {"without its end", "a.png", good.substr(0, good.size() - 12), "damaged PNG (the file ends too early)"},
      {"a wrong checksum", "a.png", badCrc, "damaged PNG ("},
      {"17 MiB", "a.png", good, "more than 16 MiB, too large for a sprite's PNG", false, 17u << 20},
      {"a colour beyond its palette", "a.png",
       MakePng(Picture(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {1, 5}, {{0, 0, 0}, {9, 9, 9}})),
       "damaged PNG (colour 5 is not in its palette of 2)"},
      {"a palette of 257 colours", "a.png", header(8, 3) + PngChunk("PLTE", std::string(3 * 257, '\1')) + pixels + end,
       "damaged PNG (its palette of 771 bytes is not 1 to 256 colours)"},
      {"4 bits for RGB", "a.png", header(4, 2) + pixels + end, "damaged PNG (colour type 2 at 4 bits is not a PNG's)"},
      {"image data that is no compressed stream", "a.png", header(8, 0) + PngChunk("IDAT", "\x78\x9c garbage") + end,
       "damaged PNG (its image data is not a whole compressed stream)"},
      {"a stream cut short", "a.png",
       header(8, 2) + PngChunk("IDAT", Compress(std::string(7, '\0')).substr(0, 6)) + end,
       "damaged PNG (its image data is not a whole compressed stream)"},
      {"too few rows", "a.png", header(8, 2) + PngChunk("IDAT", Compress(std::string(3, '\0'))) + end,
       "damaged PNG (not enough image data)"},
      {"an unknown filter", "a.png",
       header(8, 2) + PngChunk("IDAT", Compress(std::string("\x05\0\0\0\0\0\0", 7))) + end,
       "damaged PNG (a row's filter is unknown)"},
      {"an unknown critical chunk", "a.png", header(8, 2) + PngChunk("ZZZZ", "") + pixels + end,
       "damaged PNG (it needs a chunk unknown here, ZZZZ)"},
      {"header 0 x 0", "a.TPS", std::string(20, '\0'),
       "not a sprite file (its header gives 0 x 0; a sprite is 1 to 60 by 1 to 40 pixels)"},
      {"header 61 x 40", "a.TPS", SpriteBytes(61, 40, 3000, Pattern), "its header gives 61 x 40;"},
      {"header 3B 00 29 00", "a.TPS", SpriteBytes(59, 41, 3000, Pattern), "its header gives 59 x 41;"},
      {"3 bytes", "a.TPS", std::string("\x0A\x00\x0A", 3), "not a sprite file (3 bytes, too short for its header)"},
      {"cut inside the pixels", "a.TPS", SpriteBytes(16, 16, 100, Pattern),
       "truncated sprite file (16 x 16 needs at least 260 bytes, it has 100)"},
      {"no such file", "a.TPS", "", "No such file or directory"},
      {"a directory", "a.TPS", "", "is a directory", true},
      {"not named as either", "a.bmp", "BM", "not a sprite file or PNG by its name (NAME.TPS or NAME.png)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path dir = FreshDirectory();
    bool sprite = c.input == "a.TPS";
    std::string output = sprite ? "a.png" : "a.TPS";
    if (c.directory) {
      fs::create_directory(dir / c.input);
    } else if (std::string(c.name) != "no such file") {
      WriteBytes(dir / c.input, c.bytes);
      if (c.grownTo != 0) fs::resize_file(dir / c.input, c.grownTo);
    }
    WriteBytes(dir / output, "an earlier conversion");
    std::set<std::string> before = FileNames(dir);
    ConvertRun run = RunConvert(dir, {c.input});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("orvex-convert: " + c.input + ": "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(ReadBytes(dir / output), "an earlier conversion");
    EXPECT_EQ(FileNames(dir), before);
  }
}

// PNGs made to exhaust memory or time are refused by what they are, and
// large good ones read, each within a few megabytes however large its
// chunks say they are: none is held whole, and image data beyond what the
// rows need is neither kept nor unpacked far.
TEST(Convert, PngsAreReadInBoundedMemory) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  auto be32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  auto repeat = [](const std::string& piece, std::size_t times) {
    std::string all;
    all.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) all += piece;
    return all;
  };
  const std::string rows = RgbaRows(60, 40), head = PngSignature() + RgbaHeader(60, 40);
  const std::string packed = Compress(rows), image = PngChunk("IDAT", packed), end = PngChunk("IEND", "");
  std::string flood = FloodedImageData(rows, 16 * kMiB - 200), inPieces, byteChunks;
  for (std::size_t at = 0; at < 15 * kMiB; at += 8192) inPieces += PngChunk("IDAT", flood.substr(at, 8192));
  for (char c : packed) byteChunks += PngChunk("IDAT", std::string(1, c));
  const std::string text = PngChunk("tEXt", "Comment" + std::string(1, '\0') + std::string(kMiB, 'x'));
  const struct {
    const char* name;
    std::string bytes;
    std::string message;  // empty: it converts
  } cases[] = {
      {"44 bytes: a text chunk that says 2 GB", head + be32(0x7FFFFFFF) + "tEXt" + "abc",
       "damaged PNG (the file ends too early)"},
      {"a chunk length beyond what PNG allows", head + be32(0x80000000) + "zTXt" + "abc",
       "damaged PNG (a chunk's length is out of range)"},
      {"16 MiB of compressed excess in one chunk", head + PngChunk("IDAT", flood) + end,
       "too much image data for 60 x 40 pixels (more than 23376 bytes compressed)"},
      {"16 MiB of compressed excess in chunks of 8 KiB", head + inPieces + end,
       "too much image data for 60 x 40 pixels (more than 23376 bytes compressed)"},
      {"20 kB that unpack to 20 MB", head + PngChunk("IDAT", FloodedImageData(rows, 20000)) + end,
       "too much image data for 60 x 40 pixels (it unpacks to more than 20304 bytes)"},
      {"15 MiB of text around the picture", head + repeat(text, 15) + image + end, ""},
      {"a million empty image data chunks", head + repeat(PngChunk("IDAT", ""), 1000000) + image + end, ""},
      {"a million unknown ancillary chunks", head + repeat(PngChunk("zzZz", ""), 1000000) + image + end, ""},
      {"the image data a byte a chunk", head + byteChunks + end, ""},
  };
  fs::path dir = FreshDirectory();
  WriteBytes(dir / "plain.png", head + image + end);
  ASSERT_EQ(RunConvert(dir, {"plain.png"}).status, 0);
  const std::string sprite = ReadBytes(dir / "plain.TPS");
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = "c" + std::to_string(n++);
    ASSERT_LE(c.bytes.size(), 16 * kMiB);
    WriteBytes(dir / (name + ".png"), c.bytes);
    ConvertRun run = RunConvert(dir, {name + ".png"}, {.measureMemory = true});
    EXPECT_GT(run.peakKilobytes, 0);
    EXPECT_LT(run.peakKilobytes, 64 * 1024);
    if (c.message.empty()) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(ReadBytes(dir / (name + ".TPS")), sprite);
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, "orvex-convert: " + name + ".png: " + c.message + "\n");
      EXPECT_FALSE(fs::exists(dir / (name + ".TPS")));
    }
    fs::remove(dir / (name + ".png"));
  }
}

// A good input whose output cannot be made: the message names the output
// and why, nothing is left behind, and nothing waits on a FIFO.
TEST(Convert, UnwritableOutput) {
  const struct {
    const char* what;
    void (*place)(const fs::path& output);
    const char* why;
  } cases[] = {
      {"a directory", [](const fs::path& o) { fs::create_directory(o); }, "Is a directory"},
      {"a FIFO", [](const fs::path& o) { ASSERT_EQ(mkfifo(o.c_str(), 0666), 0); }, "not a regular file"},
      {"a link to a device", [](const fs::path& o) { fs::create_symlink("/dev/null", o); }, "not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path dir = FreshDirectory();
    WriteBytes(dir / "a.TPS", Sprite(1, 1, {9}));
    c.place(dir / "a.png");
    const fs::file_type type = fs::symlink_status(dir / "a.png").type();
    ConvertRun run = RunConvert(dir, {"a.TPS"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string("orvex-convert: a.TPS: cannot create a.png (") + c.why + ")\n");
    EXPECT_EQ(FileNames(dir), (std::set<std::string>{"a.TPS", "a.png"}));
    EXPECT_EQ(fs::symlink_status(dir / "a.png").type(), type);
  }
}

// Every name the file system takes converts, the longest included (255
// bytes), both ways, beside the input and into another folder.
TEST(Convert, LongestNames) {
  const std::string longest(255 - 4, 'n');
  for (const std::string& stem : {std::string("n"), longest.substr(0, 245), longest}) {
    SCOPED_TRACE(stem.size() + 4);
    fs::path dir = FreshDirectory();
    fs::create_directory(dir / "out");
    WriteBytes(dir / (stem + ".TPS"), Sprite(1, 1, {9}));
    ConvertRun run = RunConvert(dir, {stem + ".TPS"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadIndexedPng(dir / (stem + ".png")).pixels, std::vector<uint8_t>{9});
    fs::remove(dir / (stem + ".TPS"));
    run = RunConvert(dir, {"-o", "out", stem + ".png"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir / "out" / (stem + ".TPS")), Sprite(1, 1, {9}));
    EXPECT_EQ(FileNames(dir), (std::set<std::string>{stem + ".png", "out"}));
    EXPECT_EQ(FileNames(dir / "out"), std::set<std::string>{stem + ".TPS"});
  }
}

// Under a file-size limit a file too big to write is reported and the
// batch goes on; no part of it is left, and the program is not stopped.
TEST(Convert, FileSizeLimit) {
  fs::path dir = FreshDirectory();
  std::vector<int> pattern;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) pattern.push_back(Pattern(x, y));
  WriteBytes(dir / "big.TPS", Sprite(60, 40, pattern));
  WriteBytes(dir / "small.TPS", Sprite(1, 1, {4}));
  WriteBytes(dir / "wide.png", MakePng(Picture(60, 40, PNG_COLOR_TYPE_GRAY, 8, std::vector<int>(60 * 40, 255))));
  WriteBytes(dir / "tiny.png", MakePng(Picture(1, 1, PNG_COLOR_TYPE_GRAY, 8, {255})));
  ConvertRun run = RunConvert(dir, {"-s", "8", "big.TPS", "small.TPS", "wide.png", "tiny.png"}, {.fileSize = 1500});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "orvex-convert: big.TPS: cannot write big.png (File too large)\n"
            "orvex-convert: wide.png: cannot write wide.TPS (File too large)\n"
            "orvex-convert: 2 of 4 files not converted\n");
  EXPECT_EQ(FileNames(dir),
            (std::set<std::string>{"big.TPS", "small.TPS", "wide.png", "tiny.png", "small.png", "tiny.TPS"}));
  EXPECT_EQ(ReadIndexedPng(dir / "small.png").pixels, std::vector<uint8_t>(64, 4));
  EXPECT_EQ(ReadBytes(dir / "tiny.TPS"), Sprite(1, 1, {15}));
}

// Writing a file removes what a killed run of this machine left beside its
// outputs in that folder, and nothing of a run still going or of another
// machine's.
TEST(Convert, WritingRemovesFilesOfDeadRuns) {
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
  fs::path dir = FreshDirectory();
  const uint64_t here = ThisHost();
  const std::string alive = TemporaryName(here, getpid(), 0), elsewhere = TemporaryName(here ^ 1, dead, 0);
  WriteBytes(dir / "s.TPS", Sprite(1, 1, {5}));
  for (const std::string& name : {TemporaryName(here, dead, 0), TemporaryName(here, dead, 3), alive, elsewhere})
    WriteBytes(dir / name, "part of a file");
  ASSERT_EQ(RunConvert(dir, {"s.TPS"}).status, 0);
  EXPECT_EQ(FileNames(dir), (std::set<std::string>{"s.TPS", "s.png", alive, elsewhere}));
}

// A batch goes on past a failure and says how many failed. It never
// overwrites a file it is to read, nor one it wrote itself, so the order
// of the names cannot change any result.
TEST(Convert, BatchReportsFailuresAndKeepsItsInputs) {
  fs::path dir = FreshDirectory();
  fs::create_directory(dir / "x");
  fs::create_directory(dir / "y");
  fs::create_directory(dir / "out");
  WriteBytes(dir / "x" / "s.TPS", Sprite(1, 1, {1}));
  WriteBytes(dir / "y" / "s.TPS", Sprite(1, 1, {2}));
  WriteBytes(dir / "bad.png", "not really");
  WriteBytes(dir / "ok.png", MakePng(Picture(1, 1, PNG_COLOR_TYPE_RGB, 8, {255, 255, 255})));
  ConvertRun run = RunConvert(dir, {"-o", "out", "x/s.TPS", "bad.png", "y/s.TPS", "ok.png"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "orvex-convert: bad.png: not a PNG file\n"
            "orvex-convert: y/s.TPS: not converted: out/s.png was just written from x/s.TPS\n"
            "orvex-convert: 2 of 4 files not converted\n");
  EXPECT_EQ(FileNames(dir / "out"), (std::set<std::string>{"s.png", "ok.TPS"}));
  EXPECT_EQ(ReadIndexedPng(dir / "out" / "s.png").pixels, std::vector<uint8_t>{1});
  EXPECT_EQ(ReadBytes(dir / "out" / "ok.TPS"), Sprite(1, 1, {15}));

  // Each of these would replace the other before it is read.
  WriteBytes(dir / "a.TPS", Sprite(1, 1, {3}));
  std::string png = MakePng(Picture(1, 1, PNG_COLOR_TYPE_RGB, 8, {0, 0, 170}));
  WriteBytes(dir / "a.png", png);
  ConvertRun both = RunConvert(dir, {"a.TPS", "a.png"});
  EXPECT_EQ(both.status, 1);
  EXPECT_NE(both.err.find("a.TPS: not converted: a.png is also to be read in this run"), std::string::npos) << both.err;
  EXPECT_NE(both.err.find("a.png: not converted: a.TPS is also to be read in this run"), std::string::npos) << both.err;
  EXPECT_EQ(ReadBytes(dir / "a.TPS"), Sprite(1, 1, {3}));
  EXPECT_EQ(ReadBytes(dir / "a.png"), png);

  // A hard link is the very file it links: written in place (as in a
  // read-only folder), this output would overwrite the input b.TPS.
  WriteBytes(dir / "b.TPS", Sprite(1, 1, {4}));
  WriteBytes(dir / "c.TPS", Sprite(1, 1, {5}));
  fs::create_hard_link(dir / "b.TPS", dir / "c.png");
  ConvertRun linked = RunConvert(dir, {"b.TPS", "c.TPS"});
  EXPECT_EQ(linked.status, 1);
  EXPECT_NE(linked.err.find("c.TPS: not converted: c.png is also to be read in this run"), std::string::npos)
      << linked.err;
  EXPECT_EQ(ReadBytes(dir / "b.TPS"), Sprite(1, 1, {4}));
  EXPECT_EQ(ReadBytes(dir / "c.png"), Sprite(1, 1, {4}));
}

// Two inputs that make the same output, which does not exist yet: the
// second is refused, however the two names spell its folder.
TEST(Convert, BatchKnowsAnOutputBeforeItExists) {
  const struct {
    std::string second, output;  // the second input as named, and its output
  } cases[] = {
      {"a.tps", "a.png"},
      {"./a.tps", "./a.png"},
      {"sub/../a.tps", "sub/../a.png"},
      {"here/a.tps", "here/a.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    fs::path dir = FreshDirectory();
    fs::create_directory(dir / "sub");
    fs::create_directory_symlink(".", dir / "here");
    WriteBytes(dir / "a.TPS", Sprite(1, 1, {1}));
    WriteBytes(dir / "a.tps", Sprite(1, 1, {2}));
    ConvertRun run = RunConvert(dir, {"-v", "a.TPS", c.second});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "a.TPS -> a.png\n");
    EXPECT_EQ(run.err, "orvex-convert: " + c.second + ": not converted: " + c.output +
                           " was just written from a.TPS\norvex-convert: 1 of 2 files not converted\n");
    EXPECT_EQ(ReadIndexedPng(dir / "a.png").pixels, std::vector<uint8_t>{1});
    EXPECT_EQ(FileNames(dir), (std::set<std::string>{"a.TPS", "a.tps", "a.png", "sub", "here"}));
  }
}

// One file however often, and however, it is named: converted once.
TEST(Convert, AFileNamedTwiceIsConvertedOnce) {
  fs::path dir = FreshDirectory();
  fs::create_directory_symlink(".", dir / "here");
  WriteBytes(dir / "good.TPS", Sprite(1, 1, {7}));
  ConvertRun run = RunConvert(dir, {"-v", "good.TPS", "good.TPS", "./good.TPS", "here/good.TPS"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "good.TPS -> good.png\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadIndexedPng(dir / "good.png").pixels, std::vector<uint8_t>{7});
}

// The command line: help and version on stdout with status 0; a usage
// error on stderr with status 2 and no file converted.
TEST(Convert, CommandLine) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out, err;  // what the stream begins with
  } cases[] = {
      {{"--help"}, 0, "Usage: orvex-convert [OPTION]... FILE...\n", ""},
      {{"-h"}, 0, "Usage: orvex-convert [OPTION]... FILE...\n", ""},
      {{"--version"}, 0, std::string("orvex-convert ") + ORVEX_VERSION + "\n", ""},
      {{}, 2, "", "orvex-convert: no files to convert\nUsage: orvex-convert"},
      {{"-s", "0", "s.TPS"}, 2, "", "orvex-convert: invalid scale '0' (a whole number from 1 to 32)\n"},
      {{"-s", "33", "s.TPS"}, 2, "", "orvex-convert: invalid scale '33'"},
      {{"--scale=2x", "s.TPS"}, 2, "", "orvex-convert: invalid scale '2x'"},
      {{"s.TPS", "-s"}, 2, "", "orvex-convert: option '-s' needs a value\n"},
      {{"-tq", "s.TPS"}, 2, "", "orvex-convert: unknown option '-q'\n"},
      {{"--quiet", "s.TPS"}, 2, "", "orvex-convert: unknown option '--quiet'\n"},
      {{"-o", "nowhere", "s.TPS"}, 2, "", "orvex-convert: nowhere: No such file or directory\n"},
      {{"-o", "s.TPS", "s.TPS"}, 2, "", "orvex-convert: s.TPS: not a directory\n"},
      {{"-o", "/dev/null", "s.TPS"}, 2, "", "orvex-convert: /dev/null: not a directory\n"},
      {{"-o", "s.TPS/in", "s.TPS"}, 2, "", "orvex-convert: s.TPS/in: Not a directory\n"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    fs::path dir = FreshDirectory();
    WriteBytes(dir / "s.TPS", Sprite(1, 1, {5}));
    ConvertRun run = RunConvert(dir, c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out.substr(0, c.out.size()), c.out);
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
    if (c.out.empty()) {
      EXPECT_EQ(run.out, "");
    }
    if (c.err.empty()) {
      EXPECT_EQ(run.err, "");
    }
    EXPECT_EQ(FileNames(dir), std::set<std::string>{"s.TPS"});
  }
  // Options may follow the names, and "--" ends them.
  fs::path dir = FreshDirectory();
  WriteBytes(dir / "-s.TPS", Sprite(1, 1, {5}));
  ConvertRun late = RunConvert(dir, {"--", "-s.TPS", "-t"});
  EXPECT_EQ(late.status, 1);
  EXPECT_EQ(late.err,
            "orvex-convert: -t: not a sprite file or PNG by its name (NAME.TPS or NAME.png)\n"
            "orvex-convert: 1 of 2 files not converted\n");
  EXPECT_EQ(ReadIndexedPng(dir / "-s.png").pixels, std::vector<uint8_t>{5});
}

}  // namespace
}  // namespace orvex::test
