/*
 * Translates text between UTF-8 and code page 437 through the table kCp437Unicode. Towards code
 * page 437, each character is decoded and looked up in a reverse map built on first use, and what
 * has no code is dropped and reported by a false result. The other way indexes the table directly
 * and encodes what it finds.
 */
#include "machine/cp437.h"

#include <unordered_map>

#include "machine/font_data.h"

namespace orvex {

bool DecodeUtf8(std::string_view text, std::size_t& at, char32_t& c) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  // The lead byte's high bits tell how many bytes follow, 4 standing for an invalid lead: 0xE2 >>
  // 4 is 14, so two follow.
  std::size_t extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : 4;
  // The caller must give an `at` inside the text. On failure neither `at` nor `c` changes, so the
  // caller has to step on itself.
  if (extra == 4 || at + extra >= text.size()) return false;
  char32_t value = extra == 0 ? lead : static_cast<char32_t>(lead & (0x3F >> extra));
  for (std::size_t i = 1; i <= extra; ++i) {
    unsigned char next = byte(at + i);
    if ((next & 0xC0) != 0x80) return false;
    value = (value << 6) | (next & 0x3F);
  }
  // The least value for each length refuses overlong forms: 0xC0 0x80 would decode to 0, below
  // 0x80.
  constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (value < kMin[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  c = value;
  at += extra + 1;
  return true;
}

std::optional<uint8_t> Cp437Code(char32_t c) {
  static const std::unordered_map<char32_t, uint8_t> codes = [] {
    std::unordered_map<char32_t, uint8_t> m;
    // Codes below 32 are never returned. emplace keeps the first entry, so a character listed
    // twice gets its lower code.
    for (int code = 32; code < 256; ++code)
      m.emplace(kCp437Unicode[static_cast<std::size_t>(code)], static_cast<uint8_t>(code));
    return m;
  }();
  auto found = codes.find(c);
  if (found == codes.end()) return std::nullopt;
  return found->second;
}

namespace {

// Every character a code shows lies below U+10000.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (c & 0x3F));
}

}  // namespace

bool Utf8ToCp437(std::string_view text, std::vector<uint8_t>& codes) {
  bool whole = true;
  std::size_t at = 0;
  while (at < text.size()) {
    char32_t c = 0;
    if (!DecodeUtf8(text, at, c)) {
      ++at;  // a stray or cut-off byte
      whole = false;
      continue;
    }
    if (std::optional<uint8_t> code = Cp437Code(c))
      codes.push_back(*code);
    else
      whole = false;
  }
  return whole;
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (char byte : text) {
    auto code = static_cast<unsigned char>(byte);
    // Control codes below 32 pass through as they are, while Cp437CharToUtf8 takes their
    // characters from the table. 0x7F goes through the table in both.
    if (code < 0x7F)
      out += byte;
    else
      AppendUtf8(out, kCp437Unicode[code]);
  }
  return out;
}

std::string Cp437CharToUtf8(uint8_t code) {
  std::string out;
  AppendUtf8(out, kCp437Unicode[code]);
  return out;
}

}  // namespace orvex
