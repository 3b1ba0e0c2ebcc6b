#pragma once
#include <functional>

namespace varkoon {

class VarkoonApp;

// The editor's whole run, from the command line to the end of the event loop.
// `onShown` runs once the window is up; the editor itself passes nothing.
int runEditor(int argc, char** argv, const std::function<void(VarkoonApp&)>& onShown = {});

}  // namespace varkoon
