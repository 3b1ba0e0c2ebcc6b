#pragma once
#include <string>
#include <string_view>

namespace varkoon {

// Text from a document or a file name, made safe to show on a terminal or in
// an alert: control characters (C0, DEL and C1) become \u001b-style escapes
// and bytes that are not UTF-8 become \xff-style escapes, so hostile input
// cannot send escape sequences to the user's terminal.
std::string printableText(std::string_view text);

// At most `bytes` bytes of `text`, cut at a UTF-8 character's start, never
// inside one.
std::string cutAtCharacter(std::string text, size_t bytes);

// Without the spaces, tabs and line breaks at either end.
std::string trimmedText(const std::string& text);

}  // namespace varkoon
