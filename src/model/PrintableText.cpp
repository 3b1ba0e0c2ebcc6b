/*
 * Makes text fit to show, cut or trim, working on bytes. printableText takes its input from the
 * front, using up at least one byte each turn, and writes either the bytes as they are or an
 * escape; sequenceLength decides whether bytes from 0x80 up form a character.
 */
#include "model/PrintableText.hpp"

#include <cstdio>

namespace varkoon {
namespace {

void appendEscape(std::string& out, const char* format, unsigned value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, format, value);
  out += buffer;
}

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0
// (overlong forms, surrogates and values beyond U+10FFFF are not well formed).
size_t sequenceLength(std::string_view text) {
  const auto byteAt = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned lead = byteAt(0);
  size_t length = 0;
  unsigned low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // After 0xE0 a second byte below 0xA0 would be an overlong form; after 0xED one above 0x9F
    // would be a surrogate.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The size is tested first, so that no byte past the end is read.
  if (text.size() < length || byteAt(1) < low || byteAt(1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if (byteAt(i) < 0x80 || byteAt(i) > 0xBF) return 0;
  return length;
}

}  // namespace

std::string printableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text[0]);
    if (byte < 0x20 || byte == 0x7F) {
      appendEscape(out, "\\u%04x", byte);
      text.remove_prefix(1);
    } else if (byte < 0x80) {
      out += text[0];
      text.remove_prefix(1);
    } else if (const size_t length = sequenceLength(text); length == 0) {
      // Only the one byte is used up, so the bytes 0xE2 0x41 give \xe2 and then a readable A.
      appendEscape(out, "\\x%02x", byte);
      text.remove_prefix(1);
    } else if (byte == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0) {
      appendEscape(out, "\\u%04x", static_cast<unsigned char>(text[1]));  // C1 controls, U+0080 to U+009F
      text.remove_prefix(2);
    } else {
      out.append(text.substr(0, length));
      text.remove_prefix(length);
    }
  }
  return out;
}

std::string cutAtCharacter(std::string text, size_t bytes) {
  if (text.size() <= bytes) return text;
  // text[cut] is the first byte left out; while it continues a character the cut moves back.
  // Cutting the two-byte é at 1 leaves nothing.
  size_t cut = bytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return text;
}

std::string trimmedText(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  // Past this test some other character exists, so the search from the end finds one too.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace varkoon
