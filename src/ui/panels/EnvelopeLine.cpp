/*
 * Shows the current sound's envelope as a row of presets and four steppers, and writes edits back
 * to it. An edit copies the sound from the view model, changes the envelope in the copy and hands
 * it back through setSound; the widgets hold no envelope of their own. Drawing the new state is
 * left to refresh(), which the constructor runs once and which must run again whenever the project
 * or the selected channel changes.
 */
#include "ui/panels/EnvelopeLine.hpp"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/panels/SoundLine.hpp"
#include "ui/widgets/ValueStepper.hpp"
#include "ui/widgets/Layout.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelLabel.hpp"
#include "ui/widgets/PixelSegments.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {
namespace {

constexpr double sustainStep = 0.1;

// Returns a reference into the shape passed in, so step() can write through it. An index other
// than 0, 1 or 2 means release.
double& part(EnvelopeShape& s, int index) {
  switch (index) {
    case 0: return s.attack;
    case 1: return s.decay;
    case 2: return s.sustain;
    default: return s.release;
  }
}

QString shown(double value, bool level) {
  return level ? QString::number(value, 'f', 2) : sound_line::timeText(value);
}

}  // namespace

EnvelopeLine::EnvelopeLine(ProjectViewModel& vm, QWidget* parent) : QWidget(parent), vm_(vm) {
  QStringList names;
  for (const auto preset : envelope_preset::allCases) names.append(QString::fromLatin1(envelope_preset::label(preset)));
  // The channel kind is read at the click, because the same preset can have another shape on
  // another kind of channel. The accent given here lasts only until refresh() sets the channel's.
  presets_ = new PixelSegmentRow(names, Palette::accent(ChannelKind::pulse1), [this](int index) {
    Instrument sound = vm_.instruments().sound();
    sound.envelope =
        envelope_preset::shape(envelope_preset::allCases.at(static_cast<size_t>(index)), vm_.selectedChannel().kind);
    vm_.instruments().setSound(sound);
  });
  auto* const row = sound_line::makeLine(*this);
  row->addWidget(new PixelLabel("Env", sound_line::labelSize, Palette::textDim), 0, Qt::AlignVCenter);
  row->addWidget(presets_, 0, Qt::AlignVCenter);
  const char* captions[] = {"A", "D", "S", "R"};
  for (int i = 0; i < 4; ++i) {
    steppers_[static_cast<size_t>(i)] = new ValueStepper(
        captions[i],
        [this, i] {
          EnvelopeShape s = vm_.instruments().sound().envelope;
          return shown(part(s, i), i == 2);
        },
        [this, i](int direction) { step(i, direction); });
    row->addWidget(steppers_[static_cast<size_t>(i)], 0, Qt::AlignVCenter);
  }
  addFlexibleSpace(*row);
  refresh();
}

void EnvelopeLine::step(int index, int direction) {
  Instrument sound = vm_.instruments().sound();
  double& value = part(sound.envelope, index);
  // Rounding to hundredths keeps binary error from piling up: 0.7 + 0.1 gives 0.7999999999999999,
  // which is stored as 0.8.
  if (index == 2)
    value = std::round((value + sustainStep * direction) * 100) / 100;
  else
    value = sound_line::steppedTime(value, direction);
  vm_.instruments().setSound(sound);
}

void EnvelopeLine::refresh() {
  const Channel& c = vm_.selectedChannel();
  setVisible(channel_kind::isMelodic(c.kind));
  presets_->setAccent(Palette::accent(c.kind));
  const auto preset = envelope_preset::matching(vm_.instruments().sound().envelope, c.kind);
  const auto& all = envelope_preset::allCases;
  // The segments were added in the order of allCases, so the position found there is the segment's
  // index. An envelope that matches no preset gives -1.
  presets_->setSelectedIndex(preset ? static_cast<int>(std::find(all.begin(), all.end(), *preset) - all.begin()) : -1);
  for (ValueStepper* const stepper : steppers_) stepper->refresh();
}

void EnvelopeLine::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), Palette::background);
}

}  // namespace varkoon
