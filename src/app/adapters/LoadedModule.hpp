#pragma once
#include <initializer_list>
#include <vector>

#include "model/Result.hpp"

namespace varkoon::loaded_module {

// The entry points `names` of the editor's module `file` (found through the
// editor's run path), in their order, or why they cannot be had. A module is
// loaded when first asked for and never closed, since threads it starts may
// outlive what it made; asking again only finds it. Main thread only.
Result<std::vector<void*>> entries(const char* file, std::initializer_list<const char*> names);

}  // namespace varkoon::loaded_module
