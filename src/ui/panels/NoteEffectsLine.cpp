/*
 * Edits the velocity, sound, slide, vibrato and arpeggio of the selected notes. Each control reads
 * what the notes have in common through sharedEffects and writes through the view model, so no
 * note values are kept here. An empty shared value means that the notes differ: a segment row then
 * selects nothing and a stepper reads "-". refresh() brings the controls in line with the model;
 * the constructor calls it once, and it must run again after a change of project, selection or
 * channel.
 */
#include "ui/panels/NoteEffectsLine.hpp"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "model/InstrumentList.hpp"
#include "ui/widgets/ValueStepper.hpp"
#include "ui/widgets/Layout.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelFrame.hpp"
#include "ui/widgets/PixelLabel.hpp"
#include "ui/widgets/PixelSegments.hpp"
#include "viewmodel/editing/NoteEffects.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {
namespace {

constexpr int lineHeight = 36;
constexpr int itemSpacing = 10;
constexpr int sidePadding = 12;
constexpr qreal labelSize = 10;
constexpr QSize dividerSize{1, 18};
// The segment after the last named chord; the constructor appends "Custom" in that place.
const int customIndex = static_cast<int>(arpChords.size());

PixelLabel* dimLabel(const QString& text) { return new PixelLabel(text, labelSize, Palette::textDim); }

// Only the plus sign has to be added, as a negative number brings its own: 7 reads "+7", -5 reads
// "-5" and 0 reads "Off".
QString offsetLabel(int64_t offset) {
  if (offset == 0) return "Off";
  return (offset > 0 ? "+" : "") + QString::number(offset);
}

// The value's position in the options, or -1 when it is not among them, which leaves a segment row
// with no choice.
template <class T, size_t N>
int indexIn(const std::array<T, N>& options, const T& value) {
  const auto found = std::find(options.begin(), options.end(), value);
  return found == options.end() ? -1 : static_cast<int>(found - options.begin());
}

}  // namespace

NoteEffectsLine::NoteEffectsLine(ProjectViewModel& vm, QWidget* parent) : QWidget(parent), vm_(vm) {
  setFixedHeight(lineHeight);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  const QColor accent = Palette::accent(ChannelKind::pulse1);
  QStringList slides;
  for (const int64_t offset : slideOffsets) slides.append(offsetLabel(offset));
  slide_ = new PixelSegmentRow(slides, accent, [this](int i) {
    const int64_t offset = slideOffsets.at(static_cast<size_t>(i));
    // Offset 0 stands for no slide, so it is passed as an empty optional; refresh() turns that
    // back into 0 to find the "Off" segment.
    vm_.setSlideOffset(offset == 0 ? std::nullopt : std::optional<int64_t>(offset));
  });
  // The segment's index is itself the vibrato value, so "Off" must stay first and the numbers in
  // order.
  vibrato_ = new PixelSegmentRow({"Off", "1", "2", "3"}, accent, [this](int i) { vm_.setVibrato(i); });
  QStringList chords;
  for (const ArpChord& chord : arpChords) chords.append(QString::fromLatin1(chord.name.data(), static_cast<int>(chord.name.size())));
  chords.append("Custom");
  arp_ = new PixelSegmentRow(chords, accent, [this](int i) { chooseArp(i); });
  for (int which = 0; which < 2; ++which)
    arpSteps_[static_cast<size_t>(which)] = new ValueStepper(
        which == 0 ? "X" : "Y",
        [this, which] {
          const auto arp = sharedEffects(vm_.selectedNotes()).arp;
          return arp ? QString::number((*arp)[static_cast<size_t>(which)]) : QString("-");
        },
        [this, which](int direction) { stepArp(which, direction); });
  instrument_ = new ValueStepper(
      "Sound",
      [this] {
        const auto shared = sharedEffects(vm_.selectedNotes()).instrument;
        return shared ? QString::fromStdString(instrument_list::name(vm_.selectedChannel(), *shared)) : QString("-");
      },
      [this](int direction) { stepInstrument(direction); });

  velocity_ = new ValueStepper(
      "Vel",
      [this] {
        const auto shared = sharedEffects(vm_.selectedNotes()).velocity;
        return shared ? QString::number(*shared) : QString("-");
      },
      [this](int direction) { vm_.beginEdit().updateNotes(withVelocityShifted(vm_.selectedNotes(), direction)); });

  // A selection changes the values, never where the controls after them lie.
  velocity_->reserveRoomFor({"-", QString::number(Note::velocityMax)});
  for (ValueStepper* const step : arpSteps_) step->reserveRoomFor({"-", QString::number(Note::arpMax)});

  // The controls sit in a child widget, so hiding them for an empty selection leaves this line and
  // its fixed height in place.
  content_ = new QWidget;
  makeRow(this, 0)->addWidget(content_);
  auto* const row = makeRow(content_, itemSpacing, {sidePadding, 0, sidePadding, 0});
  row->addWidget(new PixelLabel("Note", labelSize, Palette::text), 0, Qt::AlignVCenter);
  row->addWidget(makeDivider(dividerSize), 0, Qt::AlignVCenter);
  row->addWidget(velocity_, 0, Qt::AlignVCenter);
  // The sound and the effects have a holder of their own, so one call hides them all on a noise
  // channel while the velocity stays.
  effects_ = new QWidget;
  auto* const effectsRow = makeRow(effects_, itemSpacing);
  effectsRow->addWidget(instrument_, 0, Qt::AlignVCenter);
  // The first pair fixes the element type, and the braced ones after it convert to that type.
  for (auto [caption, control] : {std::pair{"Slide", slide_}, {"Vibrato", vibrato_}, {"Arp", arp_}}) {
    effectsRow->addWidget(dimLabel(caption), 0, Qt::AlignVCenter);
    effectsRow->addWidget(control, 0, Qt::AlignVCenter);
  }
  for (ValueStepper* const step : arpSteps_) effectsRow->addWidget(step, 0, Qt::AlignVCenter);
  row->addWidget(effects_, 0, Qt::AlignVCenter);
  addFlexibleSpace(*row);
  refresh();
}

// A custom choice keeps the steps the notes share, or starts from a major chord.
void NoteEffectsLine::chooseArp(int index) {
  if (index < customIndex) return vm_.setArp(arpChords.at(static_cast<size_t>(index)).steps);
  const auto shared = sharedEffects(vm_.selectedNotes()).arp;
  // Shared steps of 0 and 0 count as nothing to keep, just like steps that differ between the
  // notes.
  vm_.setArp(shared && *shared != std::array<int64_t, 2>{0, 0} ? *shared : arpChords[1].steps);
}

// Both steps are set together. Notes with different arpeggios start from 0 and 0, so a step up on
// X gives all of them 1 and 0, replacing their own Y as well. The clamp holds the changed step
// between 0 and Note::arpMax.
void NoteEffectsLine::stepArp(int which, int direction) {
  auto steps = sharedEffects(vm_.selectedNotes()).arp.value_or(std::array<int64_t, 2>{0, 0});
  auto& step = steps[static_cast<size_t>(which)];
  step = std::clamp<int64_t>(step + direction, 0, Note::arpMax);
  vm_.setArp(steps);
}

// Notes of mixed sounds step from the channel's own.
void NoteEffectsLine::stepInstrument(int direction) {
  // Instruments count from 0, the channel's own sound. With three sounds the last is 2: a step up
  // from 2 stays at 2, and mixed notes, which start from 0, go to 1.
  const auto last = static_cast<int64_t>(instrument_list::count(vm_.selectedChannel())) - 1;
  const int64_t from = sharedEffects(vm_.selectedNotes()).instrument.value_or(0);
  vm_.instruments().setNotesInstrument(std::clamp<int64_t>(from + direction, 0, last));
}

void NoteEffectsLine::refresh() {
  const auto notes = vm_.selectedNotes();
  const ChannelKind kind = vm_.selectedChannel().kind;
  content_->setVisible(!notes.empty());
  // With nothing selected the hidden controls keep their old values; the next refresh with notes
  // updates them.
  if (notes.empty()) return;
  velocity_->refresh();
  effects_->setVisible(channel_kind::isMelodic(kind));
  for (PixelSegmentRow* const control : {slide_, vibrato_, arp_}) control->setAccent(Palette::accent(kind));
  const SharedEffects shared = sharedEffects(notes);
  // Two optionals are nested here. The outer one is empty when the notes differ, giving -1; the
  // inner one is empty when they share having no slide, giving 0 and so the first segment. A
  // shared offset of -5 selects index 3, and an offset missing from slideOffsets selects nothing.
  slide_->setSelectedIndex(shared.slideOffset ? indexIn(slideOffsets, shared.slideOffset->value_or(0)) : -1);
  vibrato_->setSelectedIndex(shared.vibrato ? static_cast<int>(*shared.vibrato) : -1);
  int arp = -1;
  if (shared.arp) {
    const auto chord = chordOf(*shared.arp);
    // The chord's segment is found by comparing steps, and shared steps that belong to no named
    // chord select "Custom".
    arp = chord ? static_cast<int>(std::find_if(arpChords.begin(), arpChords.end(),
                                                [&](const ArpChord& c) { return c.steps == chord->steps; }) -
                                   arpChords.begin())
                : customIndex;
  }
  arp_->setSelectedIndex(arp);
  for (ValueStepper* const step : arpSteps_) step->refresh();
  // The room is worked out at every refresh because the names depend on the channel and can
  // change. The "-" for mixed notes is one of the texts to fit.
  QStringList sounds{"-"};
  const Channel& channel = vm_.selectedChannel();
  for (size_t i = 0; i < instrument_list::count(channel); ++i)
    sounds.append(QString::fromStdString(instrument_list::name(channel, static_cast<int64_t>(i))));
  instrument_->reserveRoomFor(sounds);
  instrument_->refresh();
}

void NoteEffectsLine::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), Palette::background);
  // Drawn after the background, which would otherwise cover it.
  painter.fillRect(QRect(0, 0, width(), 1), Palette::line);
}

}  // namespace varkoon
