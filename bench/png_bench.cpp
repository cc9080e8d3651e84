// PNG input at its worst: a chunk that claims 2 GB, floods of compressed
// image data, and files of 16 MiB that are good. Each is decoded in this
// process (time) and converted by the real orvex-convert (time and the
// program's peak memory, measured by GNU time so that this process's own
// memory is not counted).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "image/sprite_image.h"
#include "png/sprite_png.h"

namespace {

namespace fs = std::filesystem;
constexpr std::size_t kMiB = std::size_t{1} << 20;

// PNG stores its numbers with the high byte first, so 60 becomes the bytes 00 00 00 3C.
std::string Be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The length counts the data alone, while the CRC covers type and data. An empty chunk therefore
// still takes 12 bytes.
std::string Chunk(const std::string& type, const std::string& data) {
  std::string body = type + data;
  auto crc =
      static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
  return Be32(static_cast<uint32_t>(data.size())) + body + Be32(crc);
}

// Each of the 40 rows is a filter byte of 0 (none) and 240 bytes, 60 pixels of 4, which matches
// the IHDR in Cases: 9640 bytes in all.
std::string Rows() {
  std::string rows;
  for (int y = 0; y < 40; ++y) {
    rows += '\0';
    for (int x = 0; x < 240; ++x) rows += static_cast<char>(x * 7 + y);
  }
  return rows;
}

// The full flush ends the output on a byte boundary and forgets earlier input, so a later piece
// can be repeated without referring back. Nothing here finishes the stream, so z can take more
// input afterwards.
std::string Deflate(z_stream& z, std::string in) {
  std::string out(deflateBound(&z, static_cast<uLong>(in.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FULL_FLUSH);
  out.resize(out.size() - z.avail_out);
  return out;
}

// The rows, then zeros without end: each byte past the rows unpacks to
// about a thousand.
std::string Flood(std::size_t length) {
  z_stream z{};
  deflateInit(&z, 9);
  // The rows must go first: the first call also writes the zlib header, which the zeros then lack,
  // so copies of them can follow one another within one stream.
  std::string data = Deflate(z, Rows()), zeros = Deflate(z, std::string(kMiB, '\0'));
  deflateEnd(&z);
  while (data.size() < length) data += zeros;
  // The cut may fall inside a piece, and the stream has no end marker or checksum.
  data.resize(length);
  return data;
}

std::string Repeat(const std::string& piece, std::size_t times) {
  std::string all;
  for (std::size_t i = 0; i < times; ++i) all += piece;
  return all;
}

struct Case {
  const char* name;
  std::string bytes;
};

// Built on first use and shared by both benchmarks, which pick a case by its index.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = [] {
    std::string head = std::string("\x89PNG\r\n\x1a\n", 8) +
                       Chunk("IHDR", Be32(60) + Be32(40) + std::string("\x08\x06\x00\x00\x00", 5));
    std::string end = Chunk("IEND", ""), image;
    {
      std::string rows = Rows();
      std::string packed(compressBound(static_cast<uLong>(rows.size())), '\0');
      // Holds the room in the buffer going in and the compressed size coming out.
      uLongf length = packed.size();
      compress2(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(rows.data()),
                static_cast<uLong>(rows.size()), 9);
      packed.resize(length);
      image = Chunk("IDAT", packed);
    }
    // Signature, IHDR, chunk framing and IEND add 8 + 25 + 12 + 12 = 57 bytes, so the one-chunk
    // file stays 143 bytes under 16 MiB.
    std::string flood = Flood(16 * kMiB - 200), pieces;
    // Makes 1920 chunks that carry one continuous stream between them.
    for (std::size_t at = 0; at < 15 * kMiB; at += 8192) pieces += Chunk("IDAT", flood.substr(at, 8192));
    std::string text = Chunk("tEXt", "Comment" + std::string(1, '\0') + std::string(kMiB, 'x'));
    return std::vector<Case>{
        {"text_chunk_claims_2GB", head + Be32(0x7FFFFFFF) + "tEXt" + "abc"},
        {"flood_16MiB_one_chunk", head + Chunk("IDAT", flood) + end},
        {"flood_15MiB_8KiB_chunks", head + pieces + end},
        {"flood_20kB_to_20MB", head + Chunk("IDAT", Flood(20000)) + end},
        {"good_plain", head + image + end},
        {"good_15MiB_of_text", head + Repeat(text, 15) + image + end},
        {"good_1M_empty_image_chunks", head + Repeat(Chunk("IDAT", ""), 1000000) + image + end},
        {"good_1M_unknown_chunks", head + Repeat(Chunk("zzZz", ""), 1000000) + image + end},
    };
  }();
  return cases;
}

void BM_DecodePng(benchmark::State& state) {
  const Case& c = Cases()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(c.name);
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
  for (auto _ : state) {
    orvex::SpriteImage sprite;
    std::string error;
    // The result is not checked, so a refused file is timed like a decoded one.
    benchmark::DoNotOptimize(orvex::DecodeSpritePng(bytes, sprite, error));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(c.bytes.size()));
}
// Both ends count, so 0 to 7 covers the eight cases; a case added to the list needs a higher bound
// here and below.
BENCHMARK(BM_DecodePng)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// The whole program on the file, start-up included.
void BM_ConvertPngFile(benchmark::State& state) {
  const Case& c = Cases()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(c.name);
  fs::path dir = fs::temp_directory_path() / ("orvex-png-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // child opens it.
  std::ofstream(dir / "in.png", std::ios::binary) << c.bytes;
  std::string peakFile = (dir / "peak").string(), input = (dir / "in.png").string();
  long peak = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
      if (std::freopen("/dev/null", "w", stderr) == nullptr) _exit(125);
      // The first -o and %M make time write the peak in KiB to peakFile; the second -o goes to the
      // converter.
      execl("/usr/bin/time", "time", "-f", "%M", "-o", peakFile.c_str(), ORVEX_CONVERT_PATH, "-o", dir.c_str(),
            input.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int raw = 0;
    waitpid(child, &raw, 0);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    std::stringstream text;
    text << std::ifstream(peakFile).rdbuf();
    std::string lines = text.str();
    // When the command fails, time writes a message line before the figure, so only the last line
    // is read. The search starts before the final newline; with "5120\n" it finds none and reading
    // starts at 0.
    std::size_t last = lines.find_last_of('\n', lines.size() >= 2 ? lines.size() - 2 : 0);
    peak = std::max(peak, std::atol(lines.c_str() + (last == std::string::npos ? 0 : last + 1)));
  }
  state.counters["peak_rss_KiB"] = static_cast<double>(peak);
  fs::remove_all(dir);
}
BENCHMARK(BM_ConvertPngFile)->DenseRange(0, 7)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
