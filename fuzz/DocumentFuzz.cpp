// Any bytes must decode or fail cleanly; whatever decodes must be JSON and
// survive a write-and-read round trip unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "document/ProjectStore.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto project = varkoon::project_store::decode(bytes);
  if (!project) return 0;
  // Whatever this reader accepts must be JSON to a reference parser too.
  if (!nlohmann::json::accept(bytes)) std::abort();
  const auto again = varkoon::project_store::decode(varkoon::project_store::encode(project.value()));
  if (!again || !(again.value() == project.value())) std::abort();
  return 0;
}
