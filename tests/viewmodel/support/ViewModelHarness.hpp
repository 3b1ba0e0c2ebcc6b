#pragma once
#include <filesystem>
#include <memory>
#include <optional>

#include "viewmodel/ProjectViewModel.hpp"
#include "support/FakeAudioDevice.hpp"
#include "viewmodel/support/FakeClipboard.hpp"
#include "viewmodel/support/ManualMainLoop.hpp"
#include "viewmodel/support/ScriptedDialogs.hpp"

namespace varkoon::testkit {

// A view model on fakes: a manual clock, scripted dialogs, a fake device and
// a clipboard of its own.
// The pointers stay valid as long as the view model.
struct ViewModelHarness {
  ManualMainLoop* clock = nullptr;
  ScriptedDialogs* dialogs = nullptr;
  FakeAudioDevice* device = nullptr;
  FakeClipboard* clipboard = nullptr;
  std::unique_ptr<ProjectViewModel> vm;

  explicit ViewModelHarness(std::optional<Project> project = Project(),
                            std::optional<std::filesystem::path> autosaveURL = std::nullopt) {
    auto loop = std::make_unique<ManualMainLoop>();
    auto scripted = std::make_unique<ScriptedDialogs>();
    auto fake = std::make_unique<FakeAudioDevice>();
    auto board = std::make_unique<FakeClipboard>();
    clipboard = board.get();
    clock = loop.get();
    dialogs = scripted.get();
    device = fake.get();
    vm = std::make_unique<ProjectViewModel>(
        std::move(project), std::move(autosaveURL),
        ProjectViewModel::Ports{.audioDevice = std::move(fake),
                                .mainLoop = std::move(loop),
                                .dialogs = std::move(scripted),
                                .clipboard = std::move(board)});
    vm->startAudio();  // as the editor does once its window is painted
  }
};

}  // namespace varkoon::testkit
