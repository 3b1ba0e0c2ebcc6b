#include "document/JsonWhitespace.hpp"

#include <algorithm>
#include <cstring>

namespace varkoon {
namespace {

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isWordCharacter(char c) {
  switch (c) {
    case '{': case '}': case '[': case ']': case ',': case ':': case '"': return false;
    default: return true;
  }
}

// The end of the string literal that starts at `open` (a quote), just past
// its closing quote, or `end` when it is not closed. A quote closes the
// literal unless an odd number of backslashes stands right before it.
const char* endOfString(const char* open, const char* end) {
  for (const char* p = open + 1;;) {
    const auto* quote = static_cast<const char*>(std::memchr(p, '"', static_cast<size_t>(end - p)));
    if (!quote) return end;
    const char* q = quote;
    while (q > open + 1 && q[-1] == '\\') --q;
    if ((quote - q) % 2 == 0) return quote + 1;
    p = quote + 1;
  }
}

}  // namespace

std::string withoutInsignificantSpace(std::string_view bytes) {
  std::string out(bytes.size(), '\0');
  char* o = out.data();
  const char* const end = bytes.data() + bytes.size();
  bool pendingSpace = false;
  for (const char* p = bytes.data(); p < end;) {
    if (isJsonSpace(*p)) {
      pendingSpace = true;
      ++p;
      continue;
    }
    if (pendingSpace && (o == out.data() || (isWordCharacter(o[-1]) && isWordCharacter(*p)))) *o++ = ' ';
    pendingSpace = false;
    const char* const next = *p == '"' ? endOfString(p, end) : p + 1;
    o = std::copy(p, next, o);
    p = next;
  }
  if (pendingSpace && o == out.data()) *o++ = ' ';
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

}  // namespace varkoon
