/*
 * Converts each named file between sprite and PNG, taking the direction from its extension.
 * ConvertMain has ParseOptions fill an Options, drops repeated inputs, works out each output path
 * and hands the pair to ConvertOne, which decodes into a SpriteImage, encodes the result in memory
 * and passes it to WriteOutput. The helpers return false with a text in `error`, and ConvertMain
 * prints it and goes on, so one bad file does not stop the rest. The identities of the inputs and
 * of the outputs written so far are looked up before each conversion, so that the run does not
 * overwrite its own files.
 */
#include "convert_main.h"

#include <getopt.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "image/sprite_format.h"
#include "image/sprite_image.h"
#include "png/sprite_png.h"
#include "system/file_identity.h"
#include "system/file_replacer.h"
#include "system/regular_file.h"
#include "system/version.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = "orvex-convert";
// Far more than any sprite's PNG needs, even with its metadata; a bigger
// file is refused before it is read whole.
constexpr std::size_t kMaxPngFileSize = std::size_t{16} << 20;

constexpr const char* kUsage = "Usage: orvex-convert [OPTION]... FILE...\n";

constexpr const char* kHelp =
    "Converts ORVEX sprite files to PNG images and back, each FILE by its name:\n"
    "NAME.TPS (or .tps) becomes NAME.png and NAME.png (or .PNG) becomes NAME.TPS,\n"
    "beside FILE or in DIR. An existing file of that name is replaced.\n"
    "\n"
    "  -s, --scale=N        draw each sprite pixel as an N x N block in the PNGs\n"
    "                       (1 to 32, default 1; a scaled PNG is for viewing only)\n"
    "  -t, --transparent    make colour 0 transparent in the PNGs\n"
    "  -o, --output=DIR     write the converted files into the directory DIR\n"
    "  -v, --verbose        name each file written\n"
    "  -h, --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "\n"
    "A sprite becomes an 8-bit indexed PNG in the default 256-colour palette, so\n"
    "the PNG's pixel values are the sprite's colour numbers. A PNG becomes a sprite\n"
    "of its size, at most 60 x 40 pixels: an indexed PNG whose palette is the\n"
    "default one keeps its colour numbers; any other pixel (RGB, grey, another\n"
    "palette) becomes the nearest default colour by the \"redmean\" distance, a\n"
    "weighted RGB distance that follows the eye far better than plain RGB\n"
    "distance and costs no more (ties go to the lowest colour number); a pixel\n"
    "less than half opaque becomes colour 0.\n"
    "\n"
    "Every file is written completely or not at all. A file that cannot be\n"
    "converted is named with the reason and the others are still converted; no\n"
    "file that the run reads or has written is replaced by it.\n"
    "\n"
    "Exit status: 0 every file converted, 1 some file failed, 2 a usage error.\n";

// ParseOptions fills this; ConvertMain then replaces `files` with the list freed of repeats. An
// empty `outputDir` means that each output goes beside its input.
struct Options {
  int scale = 1;
  bool transparent = false;
  bool verbose = false;
  std::string outputDir;
  std::vector<std::string> files;
};

enum class Kind { kSprite, kPng };

// Changes ASCII letters only, whatever the locale: 'P' becomes 'p', and the bytes of a UTF-8 name
// pass through unchanged.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

// Shared by the check before reading and the one during it. The figure is written out here, so it
// has to change together with kMaxPngFileSize.
constexpr const char* kTooLarge = "more than 16 MiB, too large for a sprite's PNG";

// Opens a regular file for reading. With `refuseLarger` a file known to be
// longer than `limit` is refused unread.
bool OpenInput(const std::string& name, std::size_t limit, bool refuseLarger, FileReader& reader, std::string& error) {
  if (!reader.Open(name)) {
    const OpenedFile& f = reader.opened();
    // A directory, another non-regular file or a missing one is a plain statement about the name;
    // any other failure concerns a file that is there, so it is worded as a failed open.
    if (f.error == EISDIR)
      error = "is a directory";
    else if (f.error == kNotRegularFile || !f.found)
      error = OpenErrorText(f.error);
    else
      error = "cannot open (" + OpenErrorText(f.error) + ")";
    return false;
  }
  if (refuseLarger && static_cast<std::size_t>(reader.opened().status.st_size) > limit) {
    error = kTooLarge;
    return false;
  }
  return true;
}

// Reads at most `limit` bytes of a regular file; the rest is ignored.
bool ReadInput(const std::string& name, std::size_t limit, std::vector<uint8_t>& bytes, std::string& error) {
  FileReader reader;
  if (!OpenInput(name, limit, false, reader, error)) return false;
  // One byte more than the limit tells a file at the limit from a bigger one.
  bytes.clear();
  std::size_t got = 0;
  do {
    // The loop runs only while size <= limit, so this is at least 1 and the subtraction cannot
    // wrap. With a limit of 100 the first chunk is 101 bytes; if all of them arrive, the loop ends
    // and the last byte is cut off below.
    std::size_t chunk = std::min<std::size_t>(std::size_t{1} << 16, limit + 1 - bytes.size());
    std::size_t old = bytes.size();
    bytes.resize(old + chunk);
    // Cleared so that an old error is not reported as this one; EIO stands in when the read fails
    // without setting errno.
    errno = 0;
    if (!reader.Read(std::span<uint8_t>(bytes.data() + old, chunk), got)) {
      error = std::string("cannot read (") + std::strerror(errno != 0 ? errno : EIO) + ")";
      return false;
    }
    // A read may bring less than was asked for, so the unused tail is dropped before the next
    // chunk is appended. A read of 0 bytes is the end of the file and ends the loop.
    bytes.resize(old + got);
  } while (got > 0 && bytes.size() <= limit);
  if (bytes.size() > limit) bytes.resize(limit);
  return true;
}

// A PNG is decoded as it is read, a buffer at a time, never held whole.
bool DecodePngFile(const std::string& name, SpriteImage& sprite, std::string& error) {
  FileReader reader;
  if (!OpenInput(name, kMaxPngFileSize, true, reader, error)) return false;
  std::size_t total = 0;
  std::string readError;
  // The decoder pulls its input through this function, which uses the reader, `total` and
  // `readError` by reference; they have to live until DecodeSpritePng returns.
  PngSource source = [&](std::span<uint8_t> into, std::size_t& got) {
    errno = 0;
    if (!reader.Read(into, got)) {
      readError = std::string("cannot read (") + std::strerror(errno != 0 ? errno : EIO) + ")";
      return false;
    }
    total += got;
    if (total > kMaxPngFileSize) {
      readError = kTooLarge;  // it grew while being read
      return false;
    }
    return true;
  };
  if (DecodeSpritePng(source, sprite, error)) return true;
  // A failed read also makes the decoder fail, with an error of its own. The reason noted by the
  // source is the real cause, so it takes precedence.
  if (!readError.empty()) error = readError;
  return false;
}

bool WriteOutput(const std::string& name, std::span<const uint8_t> bytes, SweptFolders& swept, std::string& error) {
  FileReplacer replacer;
  if (!replacer.Create(name, &swept)) {
    error = "cannot create " + name + " (" + replacer.error() + ")";
    return false;
  }
  if (!replacer.Commit(bytes)) {
    error = "cannot write " + name + " (" + replacer.error() + ")";
    return false;
  }
  return true;
}

// The whole result is built in memory before WriteOutput is reached, so an input that cannot be
// read, parsed or encoded leaves an existing output file untouched.
bool ConvertOne(const std::string& input, Kind kind, const std::string& output, const Options& options,
                SweptFolders& swept, std::string& error) {
  std::vector<uint8_t> bytes;
  SpriteImage sprite;
  std::vector<uint8_t> result;
  if (kind == Kind::kSprite) {
    // A reader of sprite files takes at most the largest block and ignores
    // what follows.
    if (!ReadInput(input, kMaxSpriteBlockSize, bytes, error)) return false;
    if (!ParseSpriteFile(bytes, sprite, error)) return false;
    if (!EncodeSpritePng(sprite, options.scale, options.transparent, result, error)) {
      error = "cannot make the PNG (" + error + ")";
      return false;
    }
  } else {
    if (!DecodePngFile(input, sprite, error)) return false;
    // The scale and transparency options have no part in this direction; they shape only the PNGs.
    result = SpriteFileBytes(sprite);
  }
  return WriteOutput(output, result, swept, error);
}

// The option getopt stopped at: a long one as typed, a short one alone
// (also out of a group such as -tx).
std::string OptionText(const std::string& arg) {
  // A long option loses its value, so "--scael=2" is shown as "--scael". For a short one optopt
  // holds the letter, so an unknown x in "-tx" is shown as "-x".
  if (arg.rfind("--", 0) == 0 || optopt == 0) return arg.substr(0, arg.find('='));
  return std::string("-") + static_cast<char>(optopt);
}

// 0 to go on, -1 to leave with success, else the status to leave with.
int ParseOptions(const std::vector<std::string>& args, Options& options, std::ostream& out, std::ostream& err) {
  // getopt_long wants writable char pointers and may reorder them, so it works on a copy. The
  // pointers in `argv` refer to the strings of `copy`, which must not be resized after this. An
  // empty `args` still gets a program name, since the scan starts at word 1.
  std::vector<std::string> copy = args.empty() ? std::vector<std::string>{kProgram} : args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  static const option kLong[] = {{"scale", required_argument, nullptr, 's'},
                                 {"transparent", no_argument, nullptr, 't'},
                                 {"output", required_argument, nullptr, 'o'},
                                 {"verbose", no_argument, nullptr, 'v'},
                                 {"help", no_argument, nullptr, 'h'},
                                 {"version", no_argument, nullptr, 'V'},
                                 {nullptr, 0, nullptr, 0}};
  optind = 0;  // a fresh scan, also when called twice in one process
  opterr = 0;
  int argc = static_cast<int>(copy.size());
  auto usageError = [&](const std::string& message) {
    err << kProgram << ": " << message << "\n" << kUsage << "Try 'orvex-convert --help' for more information.\n";
    return 2;
  };
  for (;;) {
    // The leading ':' makes a missing value come back as ':' instead of '?', which gives it a
    // message of its own.
    int c = getopt_long(argc, argv.data(), ":s:to:vh", kLong, nullptr);
    if (c == -1) break;
    // optarg is null for an option without a value, and a std::string must not be built from null.
    std::string arg = optarg != nullptr ? optarg : "";
    switch (c) {
      case 's': {
        // At most two digits reach stoi, so it cannot overflow or throw. "07" gives 7; "100", "-1"
        // and an empty value leave n at 0 and are refused by the range check.
        bool digits = !arg.empty() && arg.size() <= 2 && arg.find_first_not_of("0123456789") == std::string::npos;
        int n = digits ? std::stoi(arg) : 0;
        if (n < 1 || n > kMaxPngScale) return usageError("invalid scale '" + arg + "' (a whole number from 1 to 32)");
        options.scale = n;
        break;
      }
      case 't': options.transparent = true; break;
      case 'o': options.outputDir = arg; break;
      case 'v': options.verbose = true; break;
      // Help and version leave at once, so the words after them are not examined, while a bad
      // option before them is still an error.
      case 'h': out << kUsage << kHelp; return -1;
      case 'V': out << kProgram << " " << ORVEX_VERSION << "\n"; return -1;
      case ':': return usageError("option '" + OptionText(argv[optind - 1]) + "' needs a value");
      default: return usageError("unknown option '" + OptionText(argv[optind - 1]) + "'");
    }
  }
  // By default getopt_long has moved the file names behind the options by now, so options may also
  // follow files on the command line.
  for (int i = optind; i < argc; ++i) options.files.emplace_back(argv[i]);
  if (options.files.empty()) return usageError("no files to convert");
  // Checked once, before any conversion, so a bad directory is a usage error with status 2 and not
  // a failure repeated for each file.
  if (!options.outputDir.empty()) {
    struct stat st {};
    if (::stat(options.outputDir.c_str(), &st) != 0) return usageError(options.outputDir + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return usageError(options.outputDir + ": not a directory");
  }
  return 0;
}

}  // namespace

int ConvertMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options options;
  int status = ParseOptions(args, options, out, err);
  if (status != 0) return status < 0 ? 0 : status;

  // A file named twice is converted once.
  std::set<std::string> inputs;
  std::vector<std::string> files;
  // The first spelling of a repeated file is kept, and it is the one that later messages show.
  // `inputs` keeps the identities for the overwrite check in the loop.
  for (const std::string& f : options.files)
    if (inputs.insert(FileIdentity(f)).second) files.push_back(f);
  options.files = std::move(files);
  // Nothing this run reads is overwritten, so the order of the files
  // cannot change what they become.
  std::map<std::string, std::string> written;  // output identity -> its input
  SweptFolders swept;

  int failed = 0;
  for (const std::string& input : options.files) {
    std::string error;
    std::string name = fs::path(input).filename().string();
    // The last dot counts: "a.b.PNG" has the extension ".png" after lowering and the base "a.b",
    // whose case is kept.
    std::size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? "" : Lower(name.substr(dot));
    std::string output;
    Kind kind = Kind::kSprite;
    if (extension == ".tps" || extension == ".png") {
      kind = extension == ".tps" ? Kind::kSprite : Kind::kPng;
      std::string base = name.substr(0, dot) + (kind == Kind::kSprite ? ".png" : kSpriteExtension);
      // A bare "x.tps" has an empty parent path, and joining that with the base gives just
      // "x.png", in the current directory. "pics/x.tps" gives "pics/x.png", or "out/x.png" with -o
      // out.
      fs::path dir = options.outputDir.empty() ? fs::path(input).parent_path() : fs::path(options.outputDir);
      output = (dir / base).string();
    } else {
      error = "not a sprite file or PNG by its name (NAME.TPS or NAME.png)";
    }
    if (error.empty()) {
      std::string id = FileIdentity(output);
      auto earlier = written.find(id);
      // This holds whether the other input has been read yet or not. Given x.tps and x.png in one
      // directory, each would become the other, so both are refused.
      if (inputs.count(id) != 0) {
        error = "not converted: " + output + " is also to be read in this run";
      } else if (earlier != written.end()) {
        error = "not converted: " + output + " was just written from " + earlier->second;
      } else if (ConvertOne(input, kind, output, options, swept, error)) {
        // Known from now on as the file it has become.
        written.emplace(FileIdentity(output), input);
        if (options.verbose) out << input << " -> " << output << "\n";
        continue;
      }
    }
    // Reached only with `error` set, by the name check, one of the two overwrite checks or
    // ConvertOne; a success has already gone on to the next file.
    err << kProgram << ": " << input << ": " << error << "\n";
    ++failed;
  }
  // The total leaves out repeated names. With a single file the line above has already said
  // everything.
  if (failed > 0 && options.files.size() > 1) {
    err << kProgram << ": " << failed << " of " << options.files.size() << " files not converted\n";
  }
  return failed > 0 ? 1 : 0;
}

}  // namespace orvex
