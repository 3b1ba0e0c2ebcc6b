// The editor. `varkoon FILE...` opens the first file; while an editor runs,
// a second launch hands its file to it and ends.
#include "app/EditorMain.hpp"

int main(int argc, char** argv) { return varkoon::runEditor(argc, argv); }
