#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "audio/AudioDevice.hpp"
#include "audio/LiveNote.hpp"
#include "audio/CompiledSong.hpp"
#include "model/Project.hpp"

namespace varkoon {

class Audition;
class ChipCore;
class LivePlay;
class Metronome;
struct TakenNote;  // see LivePlay

// Connects the one live chip core, the audition, the notes played in and the
// metronome to the sound output. Every function here is for the main thread
// but pushMidi(), which is for the MIDI thread; the device's thread only
// reaches the engine through the render callback, which adds the audition,
// the notes played in and the clicks on top of the song (or of silence while
// no song plays).
class AudioEngine final : private RenderSource {
 public:
  explicit AudioEngine(std::unique_ptr<AudioDevice> device);
  ~AudioEngine() override;
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  void prepare(const Project& project);  // later calls do nothing once configured
  // From `fromTick` of the song (0: its start), after `countInFrames` of
  // metronome clicks; sets isPlaying on success.
  void play(const Project& project, int64_t fromTick = 0, int64_t countInFrames = 0);
  void stop();
  void update(const Project& project);   // swaps in the edited song, no restart
  // Live playback loops only `range` of the song's ticks (none: as the song
  // says), from the next block on.
  void setLiveLoop(const Project& project, std::optional<TickRange> range);
  const std::optional<TickRange>& liveLoop() const { return liveLoop_; }

  // Sounds `pitch` with the channel's timbre and volume (muted or not) from
  // the next block on, starting the device if it is paused; endAudition()
  // lets it go. Without a device they do nothing. Both open a device that
  // closeIfPaused() closed.
  void audition(const Channel& channel, int64_t pitch, int64_t instrument = 0);
  // A note of the channel with its effects; the tempo times its slide.
  void audition(const Channel& channel, const Note& note, double tempo);
  void endAudition();
  // Pauses the device when no song plays and the audition has been silent
  // for a second; tells whether the device still runs.
  bool pauseIfIdle();
  // Lets a paused device go with its thread, so an idle editor sleeps; the
  // next play() or audition() opens it again.
  void closeIfPaused();

  // Notes played in (see LivePlay): the computer keyboard's here, a MIDI
  // source's through pushMidi() on its own thread. A device paused while
  // nothing sounded starts again at wakeForLivePlay(). Without a device the
  // notes are dropped.
  void setLiveTargets(const Channel& selected, const Channel& noise, int64_t instrument = 0);
  void pressKey(const LiveNote& note);
  bool pushMidi(const LiveNote& note) noexcept;  // the MIDI thread; never waits
  // A MIDI note waits in its queue, the device closed or paused, until the
  // main thread calls this.
  void wakeForLivePlay();
  std::optional<TakenNote> nextTaken();
  // Whether the metronome clicks while the song plays (the count-in always does).
  void setClicking(bool on) { clicking_.store(on, std::memory_order_relaxed); }
  // The song's frame at the end of the last block rendered.
  int64_t songFrame() const { return publishedSongFrame_.load(std::memory_order_relaxed); }

  int64_t playheadTick() const;  // -1 unless playing
  bool isFinished() const;
  bool isPlaying() const { return playing_; }
  double sampleRate() const { return sampleRate_; }
  bool configured() const { return configured_; }  // the device opened once
  bool deviceOpen() const { return deviceOpen_; }
  // Why the device last failed to open or start; none once it has.
  const std::optional<std::string>& startFailure() const { return startFailure_; }

 private:
  void renderAudio(float* const* buffers, int bufferCount, int frames) noexcept override;
  bool auditionQuiet() const;
  void renderSong(float* into, int frames) noexcept;
  bool reopen();
  std::shared_ptr<const CompiledSong> compile(const Project& project);

  std::unique_ptr<AudioDevice> device_;
  std::unique_ptr<ChipCore> core_;
  std::unique_ptr<Audition> audition_;  // present once the device is open
  std::unique_ptr<LivePlay> live_;      // likewise
  std::unique_ptr<Metronome> metronome_;
  // Whether the render callback plays the song; the device may also run for
  // the audition alone, and then the core must stay where stop() left it.
  std::atomic<bool> songRunning_{false};
  std::atomic<int64_t> countInFrames_{0};
  std::atomic<double> framesPerTick_{0};  // at the tempo the song was started with
  std::atomic<bool> clicking_{false};
  std::atomic<int64_t> publishedSongFrame_{0};
  // Render thread only: frames since the song's tick 0, negative in the
  // count-in; the clock that notes played in are timed by.
  int64_t songFrame_ = 0;
  bool songWasRunning_ = false;
  std::shared_ptr<const CompiledSong> song_;  // the last compiled, for a core rebuilt on reopening
  PatternCache patterns_;  // so that an edit compiles only the patterns it changed
  double sampleRate_ = 44100;
  bool configured_ = false;
  bool deviceOpen_ = false;
  bool playing_ = false;
  std::optional<TickRange> liveLoop_;
  std::optional<std::string> startFailure_;
};

}  // namespace varkoon
