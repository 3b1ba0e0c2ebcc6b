#pragma once
#include <string_view>

#include "model/Project.hpp"
#include "model/Result.hpp"

namespace varkoon {

// Nesting deeper than this is refused before any value is built: no song
// document comes close, and it keeps hostile input from exhausting the stack.
inline constexpr int maxDocumentDepth = 64;

// Reads a song document with the tolerant rules of the file format.
Result<Project> readDocument(std::string_view bytes);

}  // namespace varkoon
