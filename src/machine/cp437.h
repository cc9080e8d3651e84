#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex {

// One UTF-8 character of `text` at `at`, moving `at` past it; false, with
// `at` unchanged, on a malformed, cut-off, overlong or surrogate sequence.
bool DecodeUtf8(std::string_view text, std::size_t& at, char32_t& c);

// The code page 437 code (32 to 255) of a character, if it has one.
std::optional<uint8_t> Cp437Code(char32_t c);

// UTF-8 text as code page 437: appends to `codes` the code of each
// character that has one (32 to 255). A character the code page lacks, or
// a malformed byte, is skipped; false when any was.
bool Utf8ToCp437(std::string_view text, std::vector<uint8_t>& codes);

// Code page 437 text as UTF-8, for names the file system shows to other
// programs. Bytes below 127 stay as they are, so ASCII text is unchanged;
// 127 is the house it shows, not DEL.
std::string Cp437ToUtf8(std::string_view text);

// The character a code shows, as UTF-8: its picture also for 127 and the
// codes below 32, which Cp437ToUtf8 keeps as they are.
std::string Cp437CharToUtf8(uint8_t code);

}  // namespace orvex
