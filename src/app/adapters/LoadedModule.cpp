#include "app/adapters/LoadedModule.hpp"

#include <dlfcn.h>

#include <string>

namespace varkoon::loaded_module {

Result<std::vector<void*>> entries(const char* file, std::initializer_list<const char*> names) {
  void* const handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!handle) return Result<std::vector<void*>>::failure(dlerror());
  std::vector<void*> found;
  for (const char* const name : names) {
    found.push_back(dlsym(handle, name));
    if (!found.back()) return Result<std::vector<void*>>::failure(std::string(file) + " lacks " + name + ".");
  }
  return found;
}

}  // namespace varkoon::loaded_module
