// The editor with a command channel on standard input, for process tests: the
// same run as the editor's own main(), plus the driver once the window is up.
#include "app/EditorMain.hpp"
#include "app/driven/EditorDriver.hpp"

int main(int argc, char** argv) {
  return varkoon::runEditor(argc, argv, [](varkoon::VarkoonApp& app) { new varkoon::EditorDriver(app); });
}
