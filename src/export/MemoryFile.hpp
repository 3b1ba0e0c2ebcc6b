#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace varkoon {

// A file in memory for the libraries that write (and read back) through
// callbacks; the finished bytes then reach the disk in one atomic write.
struct MemoryFile {
  std::string bytes;
  size_t position = 0;

  size_t read(void* into, size_t count) {
    const size_t n = position < bytes.size() ? std::min(count, bytes.size() - position) : 0;
    std::memcpy(into, bytes.data() + position, n);
    position += n;
    return n;
  }

  size_t write(const void* from, size_t count) {
    if (position + count > bytes.size()) bytes.resize(position + count);
    std::memcpy(bytes.data() + position, from, count);
    position += count;
    return count;
  }

  // Like fseek; false for a position before the start.
  bool seek(int64_t offset, int whence) {
    const int64_t base = whence == SEEK_CUR ? static_cast<int64_t>(position)
                         : whence == SEEK_END ? static_cast<int64_t>(bytes.size())
                                              : 0;
    if (base + offset < 0) return false;
    position = static_cast<size_t>(base + offset);
    return true;
  }
};

}  // namespace varkoon
