#include "viewmodel/documents/Autosave.hpp"

#include <system_error>

#include "files/AtomicWrite.hpp"
#include "model/PrintableText.hpp"
#include "document/ProjectStore.hpp"
#include "viewmodel/documents/AutosaveRecovery.hpp"

namespace varkoon {

Autosave::Autosave(MainLoop& loop, std::optional<std::filesystem::path> url, Signal& taskChanged, Events events)
    : loop_(loop), url_(std::move(url)), taskChanged_(taskChanged), events_(std::move(events)) {}

Autosave::~Autosave() { waitForWrites(); }

void Autosave::schedule(const Project& project, const std::optional<std::filesystem::path>& file) {
  ++edits_;
  pending_ = Pending{project, file};
  quiet_ = loop_.scheduleTask(quietDelay, [this] { fire(); });
  if (!deadline_) deadline_ = loop_.scheduleTask(maxWait, [this] { fire(); });
  taskChanged_.emit();
}

void Autosave::cancel() {
  pending_.reset();
  quiet_.reset();
  deadline_.reset();
}

// The worker has only its own copies; the answer comes back through post()
// and is dropped if this autosave has gone by then.
void Autosave::fire() {
  auto pending = std::move(pending_);
  cancel();
  if (!pending) return;
  loop_.runInBackground([&loop = loop_, url = url_, pending = std::move(*pending), edit = edits_,
                         alive = std::weak_ptr(alive_), this] {
    const Written written = writeCopies(url, pending.song, pending.file);
    loop.post([alive, this, url, file = pending.file, edit, written] {
      if (!alive.lock()) return;
      tellBoth(url, file, written);
      if (file && !written.document && edit == edits_ && events_.documentSaved) events_.documentSaved();
    });
  });
}

void Autosave::flush(const Project& project, const std::optional<std::filesystem::path>& file, bool unsaved) {
  const bool documentToo = unsaved || isPending();
  cancel();
  writeNowBoth(project, documentToo ? file : std::nullopt);
}

void Autosave::writeNow(const Project& project) { writeNowBoth(project, std::nullopt); }

// After the writes in flight, so that these bytes land last.
void Autosave::writeNowBoth(const Project& project, const std::optional<std::filesystem::path>& file) {
  waitForWrites();
  tellBoth(url_, file, writeCopies(url_, project, file));
}

// The autosave file is written first: it is the copy a restart reads.
Autosave::Written Autosave::writeCopies(const std::optional<std::filesystem::path>& url, const Project& project,
                                        const std::optional<std::filesystem::path>& file) {
  if (!url && !file) return {};
  const std::string bytes = project_store::encode(project);
  Written written;
  if (url) written.autosave = atomicWrite(*url, bytes);
  if (file) written.document = atomicWrite(*file, bytes);
  return written;
}

void Autosave::tellBoth(const std::optional<std::filesystem::path>& url,
                        const std::optional<std::filesystem::path>& file, const Written& written) {
  if (url) tell(*url, written.autosave);
  if (file) tell(*file, written.document);
}

void Autosave::tell(const std::filesystem::path& to, const std::optional<std::string>& error) {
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
    std::filesystem::remove(linkURL, ignored);
    return;
  }
  atomicWrite(linkURL, std::filesystem::absolute(*document).string());
}

}  // namespace varkoon
