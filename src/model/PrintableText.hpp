#pragma once
#include <string>
#include <string_view>

namespace varkoon {

// Text from a document or a file name, made safe to show on a terminal or in
// an alert: control characters (C0, DEL and C1) become \u001b-style escapes
// and bytes that are not UTF-8 become \xff-style escapes, so hostile input
// cannot send escape sequences to the user's terminal.
std::string printableText(std::string_view text);

}  // namespace varkoon
