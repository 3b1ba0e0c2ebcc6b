#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace varkoon {

// The hidden name under which the atomic write prepares a file before it
// replaces `fileName` in the same folder: ".NAME.tmp-PID-DIGITS", with the
// writing process's id, so that a file whose writer has died can be told.
std::string temporaryNameFor(std::string_view fileName);

// Whether `name` has the form temporaryNameFor gives, or the older one
// without a process id (".NAME.tmp-DIGITS").
bool isTemporaryName(std::string_view name);
// The same, for `fileName`'s temporary files only.
bool isTemporaryNameOf(std::string_view name, std::string_view fileName);

// The process that named a temporary file, when its name says.
std::optional<long> temporaryNameWriter(std::string_view name);

}  // namespace varkoon
