/*
 * Shows the timbre choice of the selected channel and writes picks back to the view model.
 * refresh() compares the view model's state with shown_ and either rebuilds the section or lets
 * the picker reread its binding. A pick travels the other way: the picker's setter calls
 * editSound(), which stores a changed copy of the instrument. The noise channel has no picker; its
 * drum names carry event filters that start and end auditions instead.
 */
#include "ui/panels/TimbreLine.hpp"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <array>
#include <string_view>
#include <utility>

#include "ui/widgets/Layout.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelFrame.hpp"
#include "ui/widgets/PixelLabel.hpp"
#include "ui/widgets/PixelSegments.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {
namespace {

constexpr int lineHeight = 36;
constexpr int itemSpacing = 12;
constexpr int sidePadding = 12;
constexpr int kitSpacing = 10;
constexpr qreal labelSize = 10;
constexpr QSize dividerSize{1, 18};
constexpr int topLineHeight = 1;

PixelLabel* dimLabel(const QString& text) { return new PixelLabel(text, labelSize, Palette::textDim); }

// Sounds a drum while the left button is held on its name, as its key does.
class DrumPress final : public QObject {
 public:
  // The label is the parent, so the filter is deleted together with it when the section is
  // rebuilt, and nobody has to keep a pointer.
  DrumPress(ProjectViewModel& vm, int64_t pitch, QWidget& label) : QObject(&label), vm_(vm), pitch_(pitch) {
    // While this attribute is set a widget gets no mouse events, and the filter would see none
    // either.
    label.setAttribute(Qt::WA_TransparentForMouseEvents, false);
    label.setCursor(Qt::PointingHandCursor);
    label.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    // Qt reports the second press of a double click as MouseButtonDblClick, so without that case
    // the second of two quick hits would be silent.
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (!press && event->type() != QEvent::MouseButtonRelease) return false;
    if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
    if (press)
      vm_.audition(pitch_);
    else
      vm_.endAudition();
    // Taken here, so the label does not handle it again. Qt keeps sending the mouse to the pressed
    // widget, so the release arrives even when the pointer has left the name.
    return true;
  }

 private:
  ProjectViewModel& vm_;
  int64_t pitch_;
};

// A picker over every case of an enumeration, each labelled by its label.
template <class T, size_t N>
PixelSegments<T>* makePicker(const std::array<T, N>& cases, std::string_view (*label)(T), Binding<T> selection,
                             QColor accent) {
  return new PixelSegments<T>(
      {cases.begin(), cases.end()}, [label](const T& value) { return QString::fromLatin1(label(value)); },
      std::move(selection), accent);
}

}  // namespace

TimbreLine::TimbreLine(ProjectViewModel& vm, QWidget* parent) : QWidget(parent), vm_(vm) {
  setFixedHeight(lineHeight);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  name_ = new PixelLabel({}, labelSize, Palette::text);
  // An inner row of its own, so that rebuildTimbre() can empty it and leave the name and the
  // divider in place.
  timbre_ = makeRow(nullptr, itemSpacing);
  auto* const row = makeRow(this, itemSpacing, {sidePadding, 0, sidePadding, 0});
  row->addWidget(name_, 0, Qt::AlignVCenter);
  row->addWidget(makeDivider(dividerSize), 0, Qt::AlignVCenter);
  row->addLayout(timbre_);
  addFlexibleSpace(*row);
  // shown_ is still empty here, so this first call builds the section.
  refresh();
}

void TimbreLine::refresh() {
  const Channel& channel = vm_.selectedChannel();
  Shown now{vm_.selectedChannelIndex(), channel.kind, {}};
  // A changed drum name makes the lists differ and causes a rebuild. For the other kinds the list
  // stays empty, so drum edits do not disturb their pickers.
  if (channel.kind == ChannelKind::noise)
    for (const DrumSound& drum : channel.drumSet()) now.drums.push_back(drum.name);
  name_->setText(QString::fromLatin1(channel_kind::label(now.kind)));
  name_->setColor(Palette::accent(now.kind));
  if (shown_ != now) {
    // Stored before the rebuild, because addKit() reads the drum names from shown_.
    shown_ = std::move(now);
    rebuildTimbre(shown_->kind);
  } else if (refreshPicker_) {
    refreshPicker_();
  }
}

void TimbreLine::rebuildTimbre(ChannelKind kind) {
  clearLayout(*timbre_);
  // Nothing sets the picker again for the noise channel, so without this reset refresh() would
  // call into a deleted widget.
  picker_ = nullptr;
  refreshPicker_ = {};
  kitLabels_.clear();
  switch (kind) {
    case ChannelKind::pulse1:
    case ChannelKind::pulse2: return addDutyPicker();
    case ChannelKind::wave: return addPresetPicker();
    case ChannelKind::noise: return addKit();
  }
}

void TimbreLine::addDutyPicker() {
  // The accent is fixed when the picker is made. That is enough, as moving between the two pulse
  // channels changes shown_.index and builds a new picker.
  auto* const picker = makePicker(duty::allCases, duty::label,
                                  {[this] { return vm_.instruments().sound().duty; },
                                   [this](const Duty& d) { editSound([d](Instrument& s) { s.duty = d; }); }},
                                  Palette::accent(vm_.selectedChannel().kind));
  showPicker("Duty", picker, [picker] { picker->refresh(); });
}

void TimbreLine::addPresetPicker() {
  auto* const picker = makePicker(wave_preset::allCases, wave_preset::label,
                                  {[this] { return vm_.instruments().sound().wave; },
                                   [this](const WavePreset& w) { editSound([w](Instrument& s) { s.wave = w; }); }},
                                  Palette::accent(vm_.selectedChannel().kind));
  showPicker("Preset", picker, [picker] { picker->refresh(); });
}

// Starts from the instrument as it is at the click, not as it was when the picker was made, so
// changes to other fields in between are kept.
void TimbreLine::editSound(const std::function<void(Instrument&)>& edit) {
  Instrument sound = vm_.instruments().sound();
  edit(sound);
  vm_.instruments().setSound(sound);
}

void TimbreLine::showPicker(const QString& caption, PixelSegmentRow* picker, std::function<void()> refresh) {
  caption_ = dimLabel(caption);
  picker_ = picker;
  refreshPicker_ = std::move(refresh);
  timbre_->addWidget(caption_, 0, Qt::AlignVCenter);
  timbre_->addWidget(picker_, 0, Qt::AlignVCenter);
}

void TimbreLine::addKit() {
  caption_ = dimLabel("Kit");
  auto* const kit = makeRow(nullptr, kitSpacing);
  for (size_t row = 0; row < shown_->drums.size(); ++row) {
    kitLabels_.push_back(dimLabel(QString::fromStdString(shown_->drums[row])));
    // The row number serves as the pitch to audition: the third name sounds pitch 2.
    new DrumPress(vm_, static_cast<int64_t>(row), *kitLabels_.back());
    kit->addWidget(kitLabels_.back(), 0, Qt::AlignVCenter);
  }
  timbre_->addWidget(caption_, 0, Qt::AlignVCenter);
  timbre_->addLayout(kit);
}

void TimbreLine::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), Palette::background);
  painter.fillRect(QRect(0, 0, width(), topLineHeight), Palette::line);
}

}  // namespace varkoon
