#include "viewmodel/documents/BackgroundExport.hpp"

#include "export/AudioExporter.hpp"

namespace varkoon {

BackgroundExport::BackgroundExport(Project song, ExportSettings settings, std::filesystem::path to)
    : thread_([this, song = std::move(song), settings, to = std::move(to)] {
        result_ = audio_exporter::exportAudio(song, settings, to, [this](double done) {
          progress_.store(done, std::memory_order_relaxed);
          return !cancelled_.load();
        });
        finished_.store(true, std::memory_order_release);
      }) {}

BackgroundExport::~BackgroundExport() {
  cancel();
  thread_.join();
}

}  // namespace varkoon
