#include "model/Uuid.hpp"

#include <random>

namespace varkoon {
namespace {

std::mt19937_64& generator() {
  // Seeded once from the system's entropy source; identities only need to be
  // unique, not secret.
  thread_local std::mt19937_64 engine{[] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device()};
    return std::mt19937_64{seed};
  }()};
  return engine;
}

// A table, not comparisons: the digits of random identities defeat branch
// prediction, and documents hold thousands of them.
constexpr std::array<int8_t, 256> hexDigits = [] {
  std::array<int8_t, 256> table{};
  table.fill(-1);
  for (int i = 0; i < 10; ++i) table['0' + i] = static_cast<int8_t>(i);
  for (int i = 0; i < 6; ++i) {
    table['a' + i] = static_cast<int8_t>(10 + i);
    table['A' + i] = static_cast<int8_t>(10 + i);
  }
  return table;
}();

int hexValue(char c) { return hexDigits[static_cast<unsigned char>(c)]; }

}  // namespace

Uuid Uuid::random() {
  Uuid id;
  const uint64_t hi = generator()();
  const uint64_t lo = generator()();
  for (int i = 0; i < 8; ++i) {
    id.bytes[i] = static_cast<uint8_t>(hi >> (56 - 8 * i));
    id.bytes[8 + i] = static_cast<uint8_t>(lo >> (56 - 8 * i));
  }
  id.bytes[6] = static_cast<uint8_t>((id.bytes[6] & 0x0F) | 0x40);  // version 4
  id.bytes[8] = static_cast<uint8_t>((id.bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return id;
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
  // Where each byte's two hexadecimal digits start in 8-4-4-4-12 form.
  static constexpr std::array<uint8_t, 16> digitAt{0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
    return std::nullopt;
  Uuid id;
  for (size_t i = 0; i < digitAt.size(); ++i) {
    const int high = hexValue(text[digitAt[i]]);
    const int low = hexValue(text[digitAt[i] + 1u]);
    if ((high | low) < 0) return std::nullopt;
    id.bytes[i] = static_cast<uint8_t>(high * 16 + low);
  }
  return id;
}

std::string Uuid::toString() const {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(36);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 0x0F]);
  }
  return out;
}

}  // namespace varkoon
