#pragma once
#include <string>
#include <string_view>

namespace varkoon {

// The hidden name under which the atomic write prepares a file before it
// replaces `fileName` in the same folder: ".NAME.tmp-DIGITS".
std::string temporaryNameFor(std::string_view fileName);

// Whether `name` has the form temporaryNameFor gives.
bool isTemporaryName(std::string_view name);

}  // namespace varkoon
