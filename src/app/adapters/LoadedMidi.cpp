/*
 * Puts a MidiInput in front of one that lives in a separately loaded module. load() looks up the
 * module's three entry points; LoadedInput uses the first to make the real input at open() and
 * then forwards to it, while versions() calls the other two without making an input. Until an
 * open() has loaded the module, the queries answer false or empty.
 */
#include "app/adapters/LoadedMidi.hpp"

#include "app/adapters/LoadedModule.hpp"
#include "app/adapters/MidiModule.hpp"

namespace varkoon::loaded_midi {
namespace {

struct Module {
  decltype(&varkoonMakeMidiSystem) makeInput = nullptr;
  decltype(&varkoonRtMidiVersion) rtMidiVersion = nullptr;
  decltype(&varkoonJackVersion) jackVersion = nullptr;
};

Result<Module> load() {
  const auto found =
      loaded_module::entries("varkoon-midi.so", {"varkoonMakeMidiSystem", "varkoonRtMidiVersion", "varkoonJackVersion"});
  if (!found) return Result<Module>::failure(found.error());
  // The casts rely on position: each index must match the order of the names passed to entries().
  return Module{reinterpret_cast<decltype(Module::makeInput)>(found.value()[0]),
                reinterpret_cast<decltype(Module::rtMidiVersion)>(found.value()[1]),
                reinterpret_cast<decltype(Module::jackVersion)>(found.value()[2])};
}

class LoadedInput final : public MidiInput {
 public:
  bool open(Sink sink) override {
    // input_ stays null when loading fails, so the next open() tries again; once made, the same
    // input is reopened.
    if (!input_) {
      const Result<Module> loaded = load();
      if (!loaded) return false;
      input_.reset(loaded.value().makeInput());
    }
    return input_->open(std::move(sink));
  }

  bool isOpen() const override { return input_ && input_->isOpen(); }
  std::vector<std::string> sources() override { return input_ ? input_->sources() : std::vector<std::string>{}; }
  bool connect(const std::string& name, bool on) override { return input_ && input_->connect(name, on); }
  // There are no sources to ask about before the first open.
  bool isHardware(const std::string& name) const override { return input_ && input_->isHardware(name); }

 private:
  std::unique_ptr<MidiInput> input_;
};

}  // namespace

std::unique_ptr<MidiInput> makeInput() { return std::make_unique<LoadedInput>(); }

Result<Versions> versions() {
  const Result<Module> loaded = load();
  if (!loaded) return Result<Versions>::failure(loaded.error());
  return Versions{loaded.value().rtMidiVersion(), loaded.value().jackVersion()};
}

}  // namespace varkoon::loaded_midi
