#pragma once
// A two-way binding to a value the owner keeps (usually view-model state):
// the control reads `get` to draw and calls `set` on user input.
//
//   Binding<int>{[&vm] { return vm.project().bars; }, [&vm](const int& b) { vm.setBars(b); }}
#include <functional>

namespace varkoon {

template <class T>
struct Binding {
  std::function<T()> get;
  std::function<void(const T&)> set;
};

}  // namespace varkoon
