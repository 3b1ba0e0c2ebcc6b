#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "model/Project.hpp"
#include "viewmodel/ports/MainLoop.hpp"
#include "viewmodel/Signal.hpp"

namespace varkoon {

// The background save: after an edit the song goes to the autosave file and,
// for a document with a file, to that file too. It waits for a quiet moment
// after the last edit, but never longer than maxWait after the first edit not
// yet written, so steady editing still reaches the disk. The song is encoded
// once for both files and written on the loop's background thread, from the
// snapshot taken at the edit (its patterns are shared and never changed);
// what came of it is told back on the main thread. A write that fails is
// told once per streak of failures of that file, and again once it works.
// Main thread only.
class Autosave {
 public:
  static constexpr double quietDelay = 0.8;
  static constexpr double maxWait = 2.0;

  struct Events {
    std::function<void()> documentSaved;           // a background write reached the document's file
    std::function<void(std::string)> alert;        // a failure streak starts or ends
  };

  // `url` none: only the document's file is written.
  Autosave(MainLoop& loop, std::optional<std::filesystem::path> url, Signal& taskChanged, Events events);
  ~Autosave();  // waits for a write in flight
  Autosave(const Autosave&) = delete;
  Autosave& operator=(const Autosave&) = delete;

  const std::optional<std::filesystem::path>& url() const { return url_; }
  void disable() { url_.reset(); }
  // The quiet-moment task while a save is pending.
  const MainLoop::Handle* task() const { return quiet_.get(); }
  bool isPending() const { return pending_.has_value(); }

  // After an edit: `project` is what the pending save writes, to `file` as well
  // when there is one (taken now: a later save-as does not redirect it).
  void schedule(const Project& project, const std::optional<std::filesystem::path>& file);
  // Drops the pending save.
  void cancel();
  // Writes the pending save now, or only the autosave file when nothing is
  // pending and `unsaved` is false, so that an untouched document keeps its bytes.
  void flush(const Project& project, const std::optional<std::filesystem::path>& file, bool unsaved);
  // The autosave file alone, now (a new or opened song).
  void writeNow(const Project& project);
  // Returns once the background writes given so far have landed, so that a
  // write made now on the main thread comes after them.
  void waitForWrites() { loop_.waitForBackground(); }
  // Which document the autosave file holds; none for an untitled song.
  void link(const std::optional<std::filesystem::path>& document);

 private:
  struct Pending {
    Project song;
    std::optional<std::filesystem::path> file;
  };

  // What each file's write came to: none, or the failure.
  struct Written {
    std::optional<std::string> autosave;
    std::optional<std::string> document;
  };

  void fire();
  static Written writeCopies(const std::optional<std::filesystem::path>& url, const Project& project,
                             const std::optional<std::filesystem::path>& file);
  void writeNowBoth(const Project& project, const std::optional<std::filesystem::path>& file);
  void tellBoth(const std::optional<std::filesystem::path>& url, const std::optional<std::filesystem::path>& file,
                const Written& written);
  void tell(const std::filesystem::path& to, const std::optional<std::string>& error);

  MainLoop& loop_;
  std::optional<std::filesystem::path> url_;
  Signal& taskChanged_;
  Events events_;
  std::optional<Pending> pending_;
  std::unique_ptr<MainLoop::Handle> quiet_;
  std::unique_ptr<MainLoop::Handle> deadline_;
  std::set<std::filesystem::path> failing_;
  uint64_t edits_ = 0;  // a background write clears the unsaved mark only if no edit came after it
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);  // for what the worker posts
};

}  // namespace varkoon
