/*
 * Gathers edits and writes the newest song after a quiet spell, or at the latest after maxWait, to
 * the autosave file and then to the document. schedule() keeps one pending song and two timers
 * that both end in fire(); flush() writes at once and drops them, while writeNow() leaves them
 * running. Song writes go through write(), whose result tell() turns into alerts. link() maintains
 * a separate file that names the document.
 */
#include "viewmodel/Autosave.hpp"

#include <system_error>

#include "model/AtomicWrite.hpp"
#include "model/PrintableText.hpp"
#include "model/ProjectStore.hpp"
#include "viewmodel/AutosaveRecovery.hpp"

namespace varkoon {

Autosave::Autosave(MainLoop& loop, std::optional<std::filesystem::path> url, Signal& taskChanged, Events events)
    : loop_(loop), url_(std::move(url)), taskChanged_(taskChanged), events_(std::move(events)) {}

void Autosave::schedule(const Project& song, const std::optional<std::filesystem::path>& file) {
  pending_ = Pending{song, file};
  // Each edit replaces the quiet task and so restarts its delay. The deadline is set only when
  // none is running, so steady editing cannot put off the save beyond maxWait.
  quiet_ = loop_.scheduleTask(quietDelay, [this] { fire(); });
  if (!deadline_) deadline_ = loop_.scheduleTask(maxWait, [this] { fire(); });
  taskChanged_.emit();
}

void Autosave::cancel() {
  pending_.reset();
  quiet_.reset();
  deadline_.reset();
}

void Autosave::fire() {
  // Taken out first because cancel() empties pending_. Cancelling before the write drops the other
  // timer and lets an event handler schedule anew without losing that task.
  auto pending = std::move(pending_);
  cancel();
  if (pending) writeBoth(pending->song, pending->file);
}

void Autosave::flush(const Project& song, const std::optional<std::filesystem::path>& file, bool unsaved) {
  // Must be read before cancel() clears the pending state. The autosave file is written either
  // way, the document only if it has something new.
  const bool documentToo = unsaved || isPending();
  cancel();
  if (url_) write(*url_, song);
  if (file && documentToo) write(*file, song);
}

void Autosave::writeNow(const Project& song) {
  if (url_) write(*url_, song);
}

// The autosave file is written first: it is the copy a restart reads.
void Autosave::writeBoth(const Project& song, const std::optional<std::filesystem::path>& file) {
  if (url_) write(*url_, song);
  // The event follows a successful document write only; flush() does not raise it.
  if (file && write(*file, song) && events_.documentSaved) events_.documentSaved();
}

bool Autosave::write(const std::filesystem::path& to, const Project& song) {
  const auto error = atomicWrite(to, project_store::encode(song));
  tell(to, error);
  return !error;
}

void Autosave::tell(const std::filesystem::path& to, const std::optional<std::string>& error) {
  // Alerts mark changes of state, kept per path: fail, fail, success speaks at the first failure
  // and at the success, and later successes are silent.
  if (error.has_value() == failing_.contains(to)) return;
  if (error) {
    failing_.insert(to);
  } else {
    failing_.erase(to);
  }
  if (!events_.alert) return;
  events_.alert(error ? "The background save failed: " + *error +
                            ". Your song is still in the editor; it is saved again as soon as that works."
                      : printableText(to.string()) + " is being saved again.");
}

// The caller clears the link before the autosave file changes songs and
// links again after, so that it never claims a document whose song it lacks.
void Autosave::link(const std::optional<std::filesystem::path>& document) {
  if (!url_) return;
  const auto linkURL = autosaveLinkURL(*url_);
  if (!document) {
    std::error_code ignored;
    // The error is dropped, since a link that is already gone is the wanted result.
    std::filesystem::remove(linkURL, ignored);
    return;
  }
  // Stored as an absolute path, so it does not depend on the working directory of the process that
  // reads it.
  atomicWrite(linkURL, std::filesystem::absolute(*document).string());
}

}  // namespace varkoon
