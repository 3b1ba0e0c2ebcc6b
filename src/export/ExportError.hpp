#pragma once
#include <string>

namespace varkoon {

// Why an audio or MIDI export wrote nothing.
struct ExportError {
  enum class Kind { empty, silent, noStems, cancelled, failed };
  Kind kind;
  std::string detail;  // the library's or system's description, for failed

  std::string description() const;
};

}  // namespace varkoon
