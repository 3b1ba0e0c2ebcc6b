#include "ui/panels/InstrumentsLine.hpp"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>

#include "model/InstrumentList.hpp"
#include "ui/panels/SoundLine.hpp"
#include "ui/widgets/Layout.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelBorder.hpp"
#include "ui/widgets/PixelFont.hpp"
#include "ui/widgets/PixelButton.hpp"
#include "ui/widgets/PixelLabel.hpp"
#include "ui/widgets/PixelSegments.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {
namespace {

using sound_line::labelSize;
constexpr int nameWidth = 96;
constexpr int namePadding = 2;

// The current sound's name: typing in it is not playing the keyboard, and
// Return or leaving it renames the sound; Return also hands the keyboard
// back, as the tempo field does, so Space plays again.
class NameField final : public QLineEdit {
 public:
  explicit NameField(ProjectViewModel& vm) : vm_(vm) {
    setFrame(false);
    setFocusPolicy(Qt::ClickFocus);  // Tab keeps to the buttons, as in the rest of the window
    setFont(pixelFont(labelSize));
    setFixedWidth(nameWidth);
    setMaxLength(static_cast<int>(Pattern::maxNameLength));
    setTextMargins(namePadding, namePadding, namePadding, namePadding);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Palette::well);
    colours.setColor(QPalette::Text, Palette::text);
    setPalette(colours);
    setToolTip("The sound's name");
    connect(this, &QLineEdit::editingFinished, this, [this] {
      if (isModified()) vm_.instruments().rename(text().toStdString());
      setModified(false);
    });
    connect(this, &QLineEdit::returnPressed, this, [this] { clearFocus(); });
  }

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QLineEdit::focusInEvent(event);
    vm_.setIsEditingText(true);
  }
  void focusOutEvent(QFocusEvent* event) override {
    QLineEdit::focusOutEvent(event);
    vm_.setIsEditingText(false);
  }

 private:
  ProjectViewModel& vm_;
};

const char* caption(InstrumentsLine::Action action) {
  switch (action) {
    case InstrumentsLine::Action::add: return "+";
    case InstrumentsLine::Action::duplicate: return "Dup";
    case InstrumentsLine::Action::remove: return "Del";
    case InstrumentsLine::Action::earlier: return "<";
    case InstrumentsLine::Action::later: return ">";
    case InstrumentsLine::Action::setNotes: return "Set";
  }
  return "";
}

const char* tip(InstrumentsLine::Action action) {
  switch (action) {
    case InstrumentsLine::Action::add: return "Add a sound";
    case InstrumentsLine::Action::duplicate: return "Duplicate the sound";
    case InstrumentsLine::Action::remove: return "Delete the sound; its notes take the first";
    case InstrumentsLine::Action::earlier: return "Move the sound earlier";
    case InstrumentsLine::Action::later: return "Move the sound later";
    case InstrumentsLine::Action::setNotes: return "Give the selected notes this instrument";
  }
  return "";
}

}  // namespace

InstrumentsLine::InstrumentsLine(ProjectViewModel& vm, QWidget* parent) : QWidget(parent), vm_(vm) {
  auto* const row = sound_line::makeLine(*this);
  row->addWidget(new PixelLabel("Sounds", labelSize, Palette::text), 0, Qt::AlignVCenter);
  name_ = new NameField(vm_);
  pixelBorder(*name_, Palette::line, 1);
  row->addWidget(name_, 0, Qt::AlignVCenter);
  for (const Action action : allActions) {
    auto* const label = new PixelLabel(caption(action), labelSize, Palette::textDim);
    auto* const button = new PixelButton(false, Palette::accent(ChannelKind::pulse1), 7, [this, action] { run(action); }, label);
    button->setToolTip(tip(action));
    buttons_[static_cast<size_t>(action)] = button;
    row->addWidget(button, 0, Qt::AlignVCenter);
  }
  // SET keeps its room where it does not apply, and the list, which grows
  // with each sound, comes last: a second click on + adds a second sound.
  QSizePolicy kept = button(Action::setNotes)->sizePolicy();
  kept.setRetainSizeWhenHidden(true);
  button(Action::setNotes)->setSizePolicy(kept);
  listHolder_ = new QWidget;
  makeRow(listHolder_, 0);
  row->addWidget(listHolder_, 0, Qt::AlignVCenter);
  addFlexibleSpace(*row);
  rebuild();
}

void InstrumentsLine::rebuild() {
  const Channel& channel = vm_.selectedChannel();
  QStringList names;
  for (size_t i = 0; i < instrument_list::count(channel); ++i)
    names.append(QString::fromStdString(instrument_list::name(channel, static_cast<int64_t>(i))));
  // A rebuild may run inside a click on the old list: it goes later.
  if (list_) list_->deleteLater();
  list_ = new PixelSegmentRow(names, Palette::accent(channel.kind), [this](int index) { choose(index); });
  list_->setSelectedIndex(static_cast<int>(vm_.instruments().current()));
  listHolder_->layout()->addWidget(list_);
  button(Action::setNotes)->setVisible(channel_kind::isMelodic(channel.kind));
  // The channel's own sound is named after the channel.
  const int64_t current = vm_.instruments().current();
  // Another sound chosen mid-typing shows its own name: the typing was for the last one.
  const ShownSound now{vm_.selectedChannelIndex(), current};
  if (!name_->hasFocus() || shownSound_ != now) {
    name_->setText(QString::fromStdString(instrument_list::name(channel, current)));
    name_->setModified(false);
  }
  shownSound_ = now;
  name_->setReadOnly(channel_kind::isMelodic(channel.kind) && current == 0);
  for (PixelButton* const b : buttons_) b->setAccent(Palette::accent(channel.kind));
}

void InstrumentsLine::choose(int index) {
  vm_.instruments().setCurrent(index);
  vm_.audition(channel_kind::isMelodic(vm_.selectedChannel().kind) ? 60 : index);
  vm_.endAudition();
}

void InstrumentsLine::run(Action action) {
  auto& sounds = vm_.instruments();
  switch (action) {
    case Action::add: return sounds.add();
    case Action::duplicate: return sounds.duplicate();
    case Action::remove: return sounds.remove();
    case Action::earlier: return sounds.move(sounds.current() - 1);
    case Action::later: return sounds.move(sounds.current() + 1);
    case Action::setNotes: return sounds.setNotesInstrument(sounds.current());
  }
}

void InstrumentsLine::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), Palette::background);
  painter.fillRect(QRect(0, 0, width(), 1), Palette::line);
}

}  // namespace varkoon
