#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "audio/AudioEngine.hpp"
#include "model/Project.hpp"
#include "model/Uuid.hpp"
#include "viewmodel/documents/Autosave.hpp"
#include "viewmodel/ports/Dialogs.hpp"
#include "viewmodel/editing/EditTransaction.hpp"
#include "viewmodel/editing/GroupEdit.hpp"
#include "viewmodel/editing/InstrumentEditor.hpp"
#include "viewmodel/live/LiveInput.hpp"
#include "viewmodel/ports/MainLoop.hpp"
#include "viewmodel/live/MidiConnections.hpp"
#include "viewmodel/editing/NoteClipboard.hpp"
#include "viewmodel/editing/NoteEditor.hpp"
#include "viewmodel/ports/Settings.hpp"
#include "viewmodel/Signal.hpp"
#include "viewmodel/song/SongEditor.hpp"
#include "viewmodel/playback/Transport.hpp"
#include "viewmodel/editing/UndoHistory.hpp"

namespace varkoon {

// The one object through which the application edits a song of several
// slots: a facade over the parts it owns, which keeps what is its own (the
// song, the selected channel and notes, the document's file and unsaved
// state) and the steps common to every edit. The parts: the editing core and
// the undo history, the song editor (the order of slots and the selected
// one), the transport (playback and audition), the live input (notes played
// in from the computer keyboard or MIDI, step entry, takes), the MIDI
// connections, the background save and the clipboard. A part with state of
// its own publishes it with its signals, reached by accessor (songEditor(),
// liveInput(), midi()). Main thread only.
//
// Every property published here has its own Signal in changed(). Assigning
// a value equal to the current one notifies nobody, except for project,
// undoStack and redoStack, which notify on every assignment; an in-place
// change always notifies. Observers are called during the operation that makes the change.
// A change of notes alone notifies `notes`, with noteChange() saying where;
// `project` is for every other change of the song, and a song replaced
// whole (a new song, an undo) notifies both.
class ProjectViewModel {
 public:
  using Selection = std::set<Uuid>;
  using History = UndoHistory::Stack;

  static constexpr size_t undoLimit = UndoHistory::stepLimit;
  static constexpr double autosaveDelay = Autosave::quietDelay;
  static constexpr double playheadInterval = Transport::playheadInterval;

  // The platform's side of the view model, owned by it from construction on.
  struct Ports {
    std::unique_ptr<AudioDevice> audioDevice;
    std::unique_ptr<MainLoop> mainLoop;
    std::unique_ptr<Dialogs> dialogs;
    Settings* settings = nullptr;  // not owned; null: nothing is kept
    std::unique_ptr<Clipboard> clipboard = nullptr;  // none: no copy and paste
    std::unique_ptr<MidiInput> midiInput = nullptr;  // none: no MIDI
  };

  struct Signals {
    Signal project;
    Signal notes;  // noteChange()
    Signal selectedChannelIndex;
    Signal selection;
    Signal isPlaying;
    Signal playhead;
    Signal fileURL;  // also documentName
    Signal hasUnsavedChanges;
    Signal alertMessage;
    Signal isEditingText;
    Signal undoStack;  // also canUndo
    Signal redoStack;  // also canRedo
    Signal autosaveTask;
    Signal playheadTimer;
    Signal previewNotes;
    Signal followPlayhead;
    Signal loopSelectedSlot;
    Signal audioFailure;  // transport().audioFailure()
  };

  // Without a project, restores the autosave file, or starts with the default
  // song: silently when there is no file, with an alert when there is one it
  // cannot read (kept aside first; see AutosaveRecovery). Prepares the audio
  // engine at once.
  ProjectViewModel(std::optional<Project> project, std::optional<std::filesystem::path> autosaveURL,
                   Ports ports);
  ~ProjectViewModel();
  ProjectViewModel(const ProjectViewModel&) = delete;
  ProjectViewModel& operator=(const ProjectViewModel&) = delete;

  Signals& changed() { return signals_; }

  // State
  const Project& project() const { return project_; }
  size_t selectedChannelIndex() const { return selectedChannelIndex_; }
  const Channel& selectedChannel() const { return project_.channels[selectedChannelIndex_]; }
  const Selection& selection() const { return selection_; }
  // Every read of a channel's notes goes through here.
  const std::vector<Note>& notes(size_t channel) const { return editor_.notes(channel); }
  const std::vector<Note>& editedNotes() const { return notes(selectedChannelIndex_); }
  const NoteChange& noteChange() const { return editor_.lastChange(); }
  // Where the selected channel's notes may lie.
  NoteBounds noteBounds() const { return editor_.bounds(selectedChannelIndex_); }
  bool isPlaying() const { return transport_.isPlaying(); }
  int64_t playhead() const { return transport_.playhead(); }  // -1 when not playing
  // The playhead within the selected slot's pattern; -1 while it is elsewhere.
  int64_t slotPlayhead() const;
  const std::optional<std::filesystem::path>& fileURL() const { return fileURL_; }
  bool hasUnsavedChanges() const { return hasUnsavedChanges_; }
  const std::optional<std::string>& alertMessage() const { return alertMessage_; }
  bool isEditingText() const { return isEditingText_; }
  const History& undoStack() const { return history_.undoStack(); }
  const History& redoStack() const { return history_.redoStack(); }
  const MainLoop::Handle* autosaveTask() const { return autosave_.task(); }
  const MainLoop::Handle* playheadTimer() const { return transport_.playheadTimer(); }
  // None also when an unreadable autosave file could not be moved aside:
  // then nothing writes over it in this run.
  const std::optional<std::filesystem::path>& autosaveURL() const { return autosave_.url(); }
  const AudioEngine& audio() const { return audio_; }
  const Transport& transport() const { return transport_; }
  bool previewNotes() const { return transport_.previewNotes(); }
  bool followPlayhead() const { return transport_.followPlayhead(); }

  // The part for each channel's instruments and drums, and the current one.
  InstrumentEditor& instruments() { return instruments_; }
  const InstrumentEditor& instruments() const { return instruments_; }

  // The part for notes played in (the computer-keyboard piano, step entry
  // with its cursor and length, recorded takes, the metronome), with its
  // own state and signals; stop() ends a take.
  LiveInput& liveInput() { return live_; }
  const LiveInput& liveInput() const { return live_; }
  // Open the sound device; the editor calls it after its first paint, which
  // then does not wait for the sound system. Until then nothing sounds.
  void startAudio();
  // The MIDI sources and their connections, with their own signal. Its
  // start() looks for the MIDI system once the audio is prepared; the editor
  // calls it after its first paint, which then does not wait for the ALSA
  // sequencer or a JACK server to answer.
  MidiConnections& midi() { return midi_; }
  const MidiConnections& midi() const { return midi_; }
  // The part that owns the selected slot (the one whose cells the piano
  // roll edits) and tells when it moves.
  SongEditor& songEditor() { return song_; }
  const SongEditor& songEditor() const { return song_; }
  Cell selectedCell() const { return {song_.slot(), selectedChannelIndex_}; }
  bool loopSelectedSlot() const { return transport_.loopSlot(); }

  std::string documentName() const;
  bool canUndo() const { return history_.canUndo(); }
  bool canRedo() const { return history_.canRedo(); }

  // Assigned from outside. A new channel empties the selection.
  void setSelectedChannelIndex(size_t index);
  void setSelection(Selection selection);
  void setAlertMessage(std::optional<std::string> message);
  void setIsEditingText(bool editing);

  // The song's slots and cells (ProjectViewModelSong.cpp), one undo step
  // each; a refused one alerts why. Selecting a cell makes the roll edit it.
  void selectCell(Cell cell);
  void songCommand(SongCommand command);
  void choosePattern(std::optional<int64_t> pattern);  // in the selected cell
  void renamePattern();  // asks for the name
  void placeCell(Cell from, size_t toSlot, bool copy);

  // History
  void undo();
  void redo();

  // A gesture's live edit: records its one undo step when it first changes a
  // note, so a press that selects and does not move records none; the
  // gesture sends its changes through the transaction.
  [[nodiscard]] EditTransaction beginEdit();
  // addNote, then a live edit of the new note (it is the selection) under
  // the same undo step; none when no note was added.
  [[nodiscard]] std::optional<EditTransaction> beginAddNote(int64_t pitch, int64_t start);

  // Notes of the selected channel. Each records an undo step exactly when it
  // changes a note. A note is added on the grid cell holding `start`, one
  // cell long; none outside the pattern or the channel's pitch range.
  void addNote(int64_t pitch, int64_t start);
  std::optional<Note> note(const Uuid& id) const;
  void deleteNote(const Uuid& id);
  void deleteSelection();
  void selectAll();

  // Several notes of the selected channel at once (ProjectViewModelGroups.cpp):
  // every change is one undo step, and pasted or duplicated notes become the
  // selection. Copy changes nothing; cut deletes only what it could copy.
  std::vector<Note> selectedNotes() const;  // in the channel's order
  // Paste's state never reads the clipboard (see NoteClipboard); a paste of
  // something that holds no notes changes nothing.
  bool canPaste() const { return clipboard_.mayHoldNotes(); }
  void copy();
  void cut();
  // At the grid cell holding tick `at`, else where the notes were copied from.
  void paste(std::optional<int64_t> at);
  void duplicate();
  // Does nothing when any selected note would leave the grid or the range.
  void nudgeSelection(Nudge nudge);

  // Effects of the selected notes and a channel's sound
  // (ProjectViewModelEffects.cpp), one undo step each; nothing when nothing
  // would change, and none on the noise channel.
  void setSlideOffset(std::optional<int64_t> semitones);  // of every selected note; none removes
  void setSlideTarget(const Uuid& id, std::optional<int64_t> target);  // its own pitch removes
  void setVibrato(int64_t vibrato);
  void setArp(std::array<int64_t, 2> steps);
  void setEnvelope(EnvelopeShape envelope, size_t channel);
  void setWaveTable(std::optional<WaveLevels> levels, size_t channel);  // none: the preset again
  // Auditions a note of the selected channel with its effects.
  void audition(const Note& note);

  // Channel and song settings, one undo step each
  void setVolume(int64_t volume, size_t channel);
  void toggleMute(size_t channel);
  void setDuty(Duty duty, size_t channel);
  void setWavePreset(WavePreset preset, size_t channel);
  void setTempo(int64_t tempo);
  void setBars(int64_t bars);  // asks first when notes would go
  void setGrid(GridDivision grid);
  void toggleLoop();

  // Playback: play() starts at the song's start, or at the selected slot
  // while that slot loops; playFrom at a tick of the whole song.
  void play();
  void playFromSelectedSlot();
  void playFrom(int64_t tick);
  void stop();
  void setLoopSelectedSlot(bool on);

  // Note audition on the selected channel, heard while the pointer or key
  // is down; off while previewNotes is.
  void audition(int64_t pitch);
  void endAudition();
  void setPreviewNotes(bool on);  // kept across starts
  void setFollowPlayhead(bool on);

  // Documents
  void newProject();
  // New with a song made elsewhere (an import): asked as New is, and the
  // song is untitled and unsaved, so closing it asks too.
  void newProjectFrom(Project project);
  void open();
  void open(const std::filesystem::path& url);
  // Open's discard question, then open(url:) (a recent document).
  void openAfterAsking(const std::filesystem::path& url);
  void save();
  void saveAs();
  // "NAME.EXTENSION" after the document's name, for a save panel.
  std::string proposedFileName(std::string_view extension) const;
  // Each alerts and tells true when an export must not go ahead: the song
  // has no notes, or one of `outputs` is the open document's own file.
  bool refuseEmptyExport();
  bool refuseExportOverDocument(std::span<const std::filesystem::path> outputs);
  // Writes the autosave file now, and the document's file when it has
  // unsaved changes or a save pending; reports nothing.
  void flushAutosave();

 private:
  friend class EditTransaction;
  friend class InstrumentEditor;
  class LiveSide;

  std::unique_ptr<LiveTarget> makeLiveSide();

  template <class Change>
  void editProject(Change&& change);
  void setProject(Project project, size_t slot);
  void replaceSong(Project project);
  void clearSelection();
  void clearHistory();
  void pushUndo();
  uint64_t historyRevision() const { return history_.revision(); }
  // Run `before` (which records the undo step) only when a note changes.
  void updateNote(const Uuid& id, std::optional<int64_t> pitch, std::optional<int64_t> start,
                  std::optional<int64_t> length, const NoteEditor::BeforeChange& before);
  void updateNotes(std::span<const Note> notes, const NoteEditor::BeforeChange& before);
  void changeEffects(std::span<const Note> changes);
  void updateWaveTable(WaveLevels levels, size_t channel, const NoteEditor::BeforeChange& before);
  void insertNotes(std::vector<Note> notes);
  // Adds the note as it is given, as one undo step, and selects it; the
  // transaction changes it within that step. Nothing when it was refused.
  std::optional<EditTransaction> beginPlaceNote(const Note& note);
  // Alerts and tells true when `adding` notes would pass Project::noteLimit.
  bool refuseBeyondNoteLimit(size_t adding);
  void removeNotes(const Selection& ids);
  // The common steps after an edit of notes; false when nothing changed.
  bool notesEdited(const NoteChange& change);
  bool copySelection();
  void restore(UndoHistory::Step step);
  UndoHistory::Focus focus() const;
  void applySongEdit(SongEdit edit);
  void showSlot(size_t slot);  // the roll edits it; no undo step
  void slotMoved();
  void followIntoPlayedSlot();
  void restoreAutosave();

  void didChange();
  void pruneSelection();
  void write(const std::filesystem::path& to);
  bool confirmDiscardIfNeeded();
  bool confirmNotesPastBars(int64_t bars);
  void replaceDocument(Project project, std::optional<std::filesystem::path> url, bool unsaved);

  Signals signals_;
  std::unique_ptr<MainLoop> mainLoop_;
  std::unique_ptr<Dialogs> dialogs_;
  Settings* settings_;  // may be null
  NoteClipboard clipboard_;
  AudioEngine audio_;
  Autosave autosave_;

  Project project_;
  SongEditor song_;
  NoteEditor editor_{project_, song_.slot()};
  const NoteEditor::BeforeChange recordStep_ = [this] { pushUndo(); };
  size_t selectedChannelIndex_ = 0;
  Selection selection_;
  std::optional<std::filesystem::path> fileURL_;
  bool hasUnsavedChanges_ = false;
  std::optional<std::string> alertMessage_;
  bool isEditingText_ = false;
  UndoHistory history_;
  Transport transport_;
  InstrumentEditor instruments_{*this};
  std::unique_ptr<LiveTarget> liveSide_;
  LiveInput live_;
  MidiConnections midi_;
  Signal::Connection followConnection_;
  Signal::Connection slotConnection_;
};

// One undoable edit: record, change the song once, then the common steps.
template <class Change>
void ProjectViewModel::editProject(Change&& change) {
  pushUndo();
  change(project_);
  signals_.project.emit();
  didChange();
}

}  // namespace varkoon
