#pragma once
#include <string>
#include <string_view>

namespace varkoon {

// Whitespace between tokens is most of a pretty-printed document, and the JSON
// lexer is slow to skip it, so the reader drops it first. A run between two
// word characters (as in `1 2`) stays one space, and so does a run at the
// very start (a byte-order mark is allowed only as the first byte), so the
// token sequence, and with it every result, is the same as for the original
// text. Strings are copied untouched.
std::string withoutInsignificantSpace(std::string_view bytes);

}  // namespace varkoon
