#include "export/SongRenderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "export/WAVExporter.hpp"

namespace varkoon {
namespace {

constexpr double rate = wav_exporter::sampleRate;

int64_t loopTicks(const CompiledSong& compiled) { return compiled.totalTicks - compiled.loopStartTick; }

size_t rounded(double frames) { return static_cast<size_t>(std::round(std::max(frames, 0.0))); }

std::shared_ptr<const CompiledSong> compile(Project project, bool loop) {
  project.loop = loop;
  return std::make_shared<const CompiledSong>(std::move(project));
}

RenderPlan onePass(const Project& project) {
  RenderPlan plan;
  plan.compiled = compile(project, false);
  plan.frames = rounded(wav_exporter::passFrames(*plan.compiled));
  return plan;
}

// Every slot is made a whole number of frames long, so the intro and the
// loop section are too, and every pass of the loop repeats sample for sample.
RenderPlan seamless(const Project& project) {
  if (!project.loop) return onePass(project);
  Project looping = project;
  looping.loop = true;
  CompiledSong compiled(std::move(looping));
  const int64_t slotTicks = compiled.totalTicks / static_cast<int64_t>(std::max<size_t>(project.order.size(), 1));
  const auto slots = [&](int64_t ticks) { return static_cast<size_t>(ticks / slotTicks); };
  const size_t slotFrames = rounded(wav_exporter::tickFrames(compiled, slotTicks));
  compiled.tempo = tempoForWholePass(compiled.tempo, slotTicks, slotFrames);
  RenderPlan plan;
  plan.intro = slots(compiled.loopStartTick) * slotFrames;
  plan.leadIn = slots(loopTicks(compiled)) * slotFrames;
  plan.frames = plan.intro + plan.leadIn;
  plan.loopLength = plan.leadIn;
  plan.compiled = std::make_shared<const CompiledSong>(std::move(compiled));
  return plan;
}

RenderPlan loopsAndFade(const Project& project, int passes, double fadeSeconds) {
  RenderPlan plan;
  plan.compiled = compile(project, true);
  const int n = std::clamp(passes, ExportSettings::minPasses, ExportSettings::maxPasses);
  const double fade = std::isfinite(fadeSeconds) ? std::clamp(fadeSeconds, 0.0, ExportSettings::maxFadeSeconds) : 0.0;
  plan.fadeFrames = rounded(fade * rate);
  const double intro = wav_exporter::tickFrames(*plan.compiled, plan.compiled->loopStartTick);
  plan.frames = rounded(intro + n * wav_exporter::tickFrames(*plan.compiled, loopTicks(*plan.compiled))) + plan.fadeFrames;
  return plan;
}

}  // namespace

// The clock adds the tick length and takes away whole frames. With a
// power-of-two tick count (every bar option gives one) frames / ticks has few
// fraction bits; a tick of exactly that keeps every sum exact. Where no tempo
// gives exactly that, the longest tick below it is taken: it is short by at
// least one unit in its last place, more than each addition can round, so the
// clock stays just early of the exact figures and every pass still starts on
// the same frame, for far more passes than an export renders.
double tempoForWholePass(double tempo, int64_t totalTicks, size_t frames) {
  const double perTick = static_cast<double>(frames) / static_cast<double>(totalTicks);
  const auto tick = [](double t) { return musical_time::framesPerTick(rate, t); };
  if (tick(tempo) == perTick) return tempo;
  constexpr double inf = std::numeric_limits<double>::infinity();
  double t = musical_time::tempoFor(rate, perTick);
  while (tick(t) > perTick) t = std::nextafter(t, inf);  // a faster tempo, a shorter tick
  while (tick(std::nextafter(t, 0.0)) <= perTick) t = std::nextafter(t, 0.0);
  return t;
}

std::string loopPointsText(const Project& project) {
  ExportSettings settings;
  settings.mode = ExportMode::seamless;
  const RenderPlan plan = renderPlan(project, settings);
  if (!plan.loopLength) return {};
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f", static_cast<double>(plan.intro) / rate);
  return "The loop starts at frame " + std::to_string(plan.intro) + " (" + seconds + " s) and lasts " +
         std::to_string(*plan.loopLength) + " frames.";
}

RenderPlan renderPlan(const Project& project, const ExportSettings& settings) {
  switch (settings.mode) {
    case ExportMode::onePass: return onePass(project);
    case ExportMode::seamless: return seamless(project);
    case ExportMode::loopsAndFade: return loopsAndFade(project, settings.passes, settings.fadeSeconds);
  }
  return onePass(project);
}

SongRenderer::SongRenderer(const RenderPlan& plan)
    : core_(plan.compiled, rate),
      intro_(plan.intro),
      leadIn_(plan.leadIn),
      frames_(plan.frames),
      fadeStart_(plan.frames - std::min(plan.fadeFrames, plan.frames)),
      loopLength_(plan.loopLength) {
  core_.rewind();
}

size_t SongRenderer::next(std::span<float> chunk) {
  if (done_ >= intro_) runLeadIn(chunk);
  const size_t rest = done_ < intro_ ? intro_ - done_ : frames_ - done_;
  const size_t n = std::min(chunk.size(), rest);
  core_.render(chunk.data(), static_cast<int>(n));
  fade(chunk.first(n), done_);
  done_ += n;
  return n;
}

void SongRenderer::runLeadIn(std::span<float> scratch) {
  while (leadIn_ > 0 && !scratch.empty()) {
    const size_t n = std::min(scratch.size(), leadIn_);
    core_.render(scratch.data(), static_cast<int>(n));
    leadIn_ -= n;
  }
}

// Linear in amplitude, reaching exactly zero on the file's last frame.
void SongRenderer::fade(std::span<float> samples, size_t first) const {
  const size_t length = frames_ - fadeStart_;
  for (size_t i = 0; i < samples.size(); ++i) {
    const size_t at = first + i;
    if (at < fadeStart_) continue;
    const size_t into = at - fadeStart_;
    samples[i] *= static_cast<float>(static_cast<double>(length - 1 - into) / static_cast<double>(length));
  }
}

}  // namespace varkoon
