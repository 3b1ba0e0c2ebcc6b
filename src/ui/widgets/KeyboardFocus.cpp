/*
 * Gives a control Tab focus with a visible ring, and lets it claim keys before shortcuts do. The
 * ring is a child widget that watches its control's events, so the control needs no painting code
 * for it. The claim functions share their key tests with arrowStep() and isPressKey(), so a
 * control claims the same keys it later acts on.
 */
#include "ui/widgets/KeyboardFocus.hpp"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelBorder.hpp"

namespace varkoon {
namespace {

constexpr qreal ringWidth = 2;

// Over the control, shown while it has the focus; never takes a click.
class FocusRing : public QWidget {
 public:
  explicit FocusRing(QWidget& control) : QWidget(&control) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    control.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    switch (event->type()) {
      case QEvent::FocusIn:
        setGeometry(parentWidget()->rect());
        // Children added after the ring would otherwise lie above it.
        raise();
        show();
        break;
      case QEvent::FocusOut: hide(); break;
      case QEvent::Resize: setGeometry(parentWidget()->rect()); break;
      default: break;
    }
    // The ring only watches; returning false lets the control handle the event as well.
    return false;
  }

  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    paintPixelBorder(painter, rect(), Palette::text, ringWidth);
  }
};

bool claim(QEvent& event, bool (*wanted)(const QKeyEvent&)) {
  // The type test must come first, since the cast holds only for key events.
  if (event.type() != QEvent::ShortcutOverride || !wanted(static_cast<const QKeyEvent&>(event))) return false;
  event.accept();
  return true;
}

}  // namespace

void takeTabFocus(QWidget& control) {
  control.setFocusPolicy(Qt::TabFocus);
  // Owned by the control as its child, so it is deleted with it.
  new FocusRing(control);
}

int arrowStep(const QKeyEvent& key) {
  // Keypad keys carry this modifier themselves, so it does not count as one held down.
  if (key.modifiers() & ~Qt::KeypadModifier) return 0;
  switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Right: return 1;
    case Qt::Key_Down:
    case Qt::Key_Left: return -1;
    default: return 0;
  }
}

bool isPressKey(const QKeyEvent& key) {
  if (key.modifiers() & ~Qt::KeypadModifier) return false;
  return key.key() == Qt::Key_Space || key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

bool claimArrowKeys(QEvent& event) {
  return claim(event, [](const QKeyEvent& key) { return arrowStep(key) != 0; });
}

bool claimPressKeys(QEvent& event) { return claim(event, isPressKey); }

}  // namespace varkoon
