#include "app/adapters/LoadedModule.hpp"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <memory>
#include <string>

namespace varkoon::loaded_module {
namespace {

// The folders the dynamic loader searches for the program itself, its run
// path among them. A plain dlopen would search the caller's run path, but
// a sanitizer's interceptor makes itself the caller, and its run path is
// empty.
std::vector<std::string> programSearchPath() {
  void* const program = dlopen(nullptr, RTLD_NOW);
  Dl_serinfo size;
  if (!program || dlinfo(program, RTLD_DI_SERINFOSIZE, &size) != 0) return {};
  const auto storage = std::make_unique<std::max_align_t[]>(size.dls_size / sizeof(std::max_align_t) + 1);
  auto* const info = reinterpret_cast<Dl_serinfo*>(storage.get());
  if (dlinfo(program, RTLD_DI_SERINFOSIZE, info) != 0 || dlinfo(program, RTLD_DI_SERINFO, info) != 0) return {};
  std::vector<std::string> folders;
  for (unsigned i = 0; i < info->dls_cnt; ++i) folders.emplace_back(info->dls_serpath[i].dls_name);
  return folders;
}

// The module from the first folder that holds it, else as dlopen finds it.
void* open(const char* file) {
  for (const std::string& folder : programSearchPath()) {
    const std::filesystem::path path = std::filesystem::path(folder) / file;
    std::error_code unreadable;
    if (std::filesystem::is_regular_file(path, unreadable)) return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  return dlopen(file, RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

Result<std::vector<void*>> entries(const char* file, std::initializer_list<const char*> names) {
  void* const handle = open(file);
  if (!handle) return Result<std::vector<void*>>::failure(dlerror());
  std::vector<void*> found;
  for (const char* const name : names) {
    found.push_back(dlsym(handle, name));
    if (!found.back()) return Result<std::vector<void*>>::failure(std::string(file) + " lacks " + name + ".");
  }
  return found;
}

}  // namespace varkoon::loaded_module
