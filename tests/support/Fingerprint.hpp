#pragma once
#include <cstdint>
#include <string>

namespace varkoon::testkit {

// FNV-1a of a file's bytes: golden tables hold it to show that an export's
// bytes have not changed.
inline uint64_t fnv1a(const std::string& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (const char c : bytes) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  return h;
}

}  // namespace varkoon::testkit
