/*
 * Shows the tempo as a clickable number that gives way to a text field while it is edited.
 * startEditing() swaps the two, watches the whole application for mouse presses and queues the
 * focus; commitTempo() undoes all of this. Return, loss of focus and a press elsewhere all end in
 * commitTempo(), and editingTempo_ keeps one edit from being committed twice.
 */
#include "ui/panels/TempoControl.hpp"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <utility>

#include "ui/panels/TempoText.hpp"
#include "ui/widgets/KeyboardFocus.hpp"
#include "ui/widgets/Layout.hpp"
#include "ui/widgets/Observe.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelBorder.hpp"
#include "ui/widgets/PixelButton.hpp"
#include "ui/widgets/PixelFont.hpp"
#include "ui/widgets/PixelLabel.hpp"
#include "ui/widgets/PlainButton.hpp"
#include "ui/widgets/StepButton.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {

// The entry form: reports every gain and loss of keyboard focus.
class TempoField : public QLineEdit {
 public:
  TempoField(std::function<void(bool)> onFocusChange, QWidget* parent)
      : QLineEdit(parent), onFocusChange_(std::move(onFocusChange)) {}

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QLineEdit::focusInEvent(event);
    onFocusChange_(true);
  }
  void focusOutEvent(QFocusEvent* event) override {
    QLineEdit::focusOutEvent(event);
    onFocusChange_(false);
  }

 private:
  std::function<void(bool)> onFocusChange_;
};

namespace {
constexpr int spacing = 6;
constexpr int valueWidth = 46;
constexpr qreal captionSize = 10;
constexpr qreal valueSize = 13;
constexpr int fieldPadding = 3;
constexpr QColor fieldBorder = Palette::accent(ChannelKind::pulse1);
}  // namespace

TempoControl::TempoControl(ProjectViewModel& vm, QWidget* parent) : QWidget(parent), vm_(vm) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  minus_ = makeStepButton(PixelGlyph::minus, [this] { vm_.setTempo(vm_.project().tempo - 1); });
  plus_ = makeStepButton(PixelGlyph::plus, [this] { vm_.setTempo(vm_.project().tempo + 1); });
  buildDisplay();
  buildField();
  auto* const row = makeRow(this, spacing);
  row->addWidget(new PixelLabel("BPM", captionSize, Palette::textDim), 0, Qt::AlignVCenter);
  row->addWidget(minus_, 0, Qt::AlignVCenter);
  row->addWidget(display_, 0, Qt::AlignVCenter);
  // The number and the field are neighbours of equal width and only one shows at a time, so the
  // swap does not shift the plus button.
  row->addWidget(field_, 0, Qt::AlignVCenter);
  row->addWidget(plus_, 0, Qt::AlignVCenter);
  field_->hide();
  refresh();
  // The number follows any change of the project, so the code that sets a tempo need not update
  // it.
  observe(*this, {&vm_.changed().project}, [this] { refresh(); });
  takeTabFocus(*this);
}

// Keys the field passes on to this control while it types are not for it.
bool TempoControl::event(QEvent* event) {
  return (hasFocus() && (claimArrowKeys(*event) || claimPressKeys(*event))) || QWidget::event(event);
}

// Arrow keys and press keys act only while this control itself has the focus. An arrowStep of 0
// means the key is no arrow, and the next test gets its turn.
void TempoControl::keyPressEvent(QKeyEvent* event) {
  if (!hasFocus())
    QWidget::keyPressEvent(event);
  else if (const int direction = arrowStep(*event))
    vm_.setTempo(vm_.project().tempo + direction);
  else if (isPressKey(*event))
    startEditing();
  else
    QWidget::keyPressEvent(event);
}

QLineEdit* TempoControl::field() const { return field_; }

void TempoControl::buildDisplay() {
  displayLabel_ = new PixelLabel({}, valueSize, Palette::text);
  displayLabel_->setFixedWidth(valueWidth);
  display_ = new PlainButton(displayLabel_, [this] { startEditing(); });
  display_->setToolTip(QString::fromUtf8("Click to type a tempo (40–300)"));
}

void TempoControl::buildField() {
  // Created without a parent; adding it to the row in the constructor gives it one.
  field_ = new TempoField([this](bool focused) { focusChanged(focused); }, nullptr);
  field_->setFrame(false);
  field_->setFont(pixelFont(valueSize));
  field_->setAlignment(Qt::AlignCenter);
  field_->setFixedWidth(valueWidth);
  field_->setTextMargins(0, fieldPadding, 0, fieldPadding);
  QPalette colours = field_->palette();
  colours.setColor(QPalette::Base, Palette::well);
  colours.setColor(QPalette::Window, Palette::well);
  colours.setColor(QPalette::Text, Palette::text);
  field_->setPalette(colours);
  field_->setAutoFillBackground(true);
  pixelBorder(*field_, fieldBorder, 1);
  connect(field_, &QLineEdit::returnPressed, this, [this] { commitTempo(); });
}

void TempoControl::refresh() { displayLabel_->setText(QString::number(vm_.project().tempo)); }

void TempoControl::startEditing() {
  field_->setText(QString::number(vm_.project().tempo));
  editingTempo_ = true;
  display_->hide();
  field_->show();
  // Set here already, since the field gets the focus only on a later turn of the event loop.
  vm_.setIsEditingText(true);
  // A press anywhere else ends the edit, also on widgets that take no focus.
  qApp->installEventFilter(this);
  // The field is the timer's context object, so the call is dropped if the field is destroyed
  // first.
  QTimer::singleShot(0, field_, [this] { focusField(); });
}

void TempoControl::focusField() {
  // The edit may have been committed before the queued call runs, and the field is then hidden
  // again.
  if (!editingTempo_) return;
  field_->setFocus(Qt::OtherFocusReason);
  field_->selectAll();
}

void TempoControl::commitTempo() {
  // Text that does not read as a tempo leaves the old one in place, and the edit ends all the
  // same.
  if (const auto tempo = parseTempoText(field_->text().toStdString())) vm_.setTempo(*tempo);
  // Must come before the focus is cleared below: losing it calls focusChanged(false), which would
  // commit again while the flag is set.
  editingTempo_ = false;
  qApp->removeEventFilter(this);
  refresh();
  // Hiding alone leaves the keyboard with the hidden field when nothing else takes focus.
  field_->clearFocus();
  display_->show();
  field_->hide();
  vm_.setIsEditingText(false);
}

// Losing the focus for whatever reason commits the edit. When commitTempo() itself took the focus
// away, the flag is already false and nothing more happens.
void TempoControl::focusChanged(bool focused) {
  vm_.setIsEditingText(focused);
  if (!focused && editingTempo_) commitTempo();
}

bool TempoControl::eventFilter(QObject* watched, QEvent* event) {
  // The filter sees events for every object in the application, so the widget check has to come
  // before the cast.
  if (event->type() == QEvent::MouseButtonPress && editingTempo_ && watched->isWidgetType()) {
    auto* const target = static_cast<QWidget*>(watched);
    if (target != field_ && !field_->isAncestorOf(target)) commitTempo();
  }
  // The press still goes on to its widget. With 150 typed, a press on plus first commits 150, and
  // the click then steps up from there.
  return false;
}

}  // namespace varkoon
