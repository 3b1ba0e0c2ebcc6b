// Reading a file or a document must turn a failed allocation into an error
// result: the editor reads documents handed over while a song is open, and an
// escaping std::bad_alloc would take that song down with it. Every global
// allocation of this test program is replaced so that large ones can be made
// to fail.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <new>

#include "files/FileRead.hpp"
#include "document/ProjectStore.hpp"
#include "support/TempDir.hpp"

namespace {

std::atomic<std::size_t> largestAllowed{std::numeric_limits<std::size_t>::max()};

void* allocate(std::size_t size) {
  if (size > largestAllowed.load()) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace varkoon {
namespace {

class AllocationLimit {
 public:
  explicit AllocationLimit(std::size_t largest) { largestAllowed.store(largest); }
  ~AllocationLimit() { largestAllowed.store(std::numeric_limits<std::size_t>::max()); }
};

TEST(AllocationFailure, ReadingAndDecodingReportItInsteadOfThrowing) {
  testkit::TempDir dir;
  const std::string document = R"({"comment":")" + std::string(2 << 20, 'a') + R"("})";
  std::ofstream(dir / "song.varkoon") << document;
  const AllocationLimit limit(1 << 20);
  const auto file = readWholeFile(dir / "song.varkoon");
  ASSERT_FALSE(file.ok());
  EXPECT_EQ(file.error(), (dir / "song.varkoon").string() + ": not enough memory to read it");
  const auto song = project_store::decode(document);
  ASSERT_FALSE(song.ok());
  EXPECT_EQ(song.error(), "not enough memory to read the document");
}

}  // namespace
}  // namespace varkoon
