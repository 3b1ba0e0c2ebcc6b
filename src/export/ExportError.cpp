/*
 * Words the reason an export wrote nothing; only failed takes its text from detail.
 */
#include "export/ExportError.hpp"

namespace varkoon {

std::string ExportError::description() const {
  switch (kind) {
    case Kind::empty: return "There are no notes to export yet.";
    case Kind::silent: return "Every channel with notes is muted, so the mix would be silent.";
    case Kind::noStems: return "Every channel with notes is muted, so there are no stems to export.";
    case Kind::cancelled: return "The export was cancelled.";
    case Kind::failed: return detail;
  }
  // Reached only by a value outside the enum, as each case returns.
  return detail;
}

}  // namespace varkoon
