#pragma once
#include <functional>

namespace varkoon {

// Told the share of an export done, 0 to 1, as it goes; returning false
// cancels it.
using ExportProgress = std::function<bool(double done)>;

}  // namespace varkoon
