/*
 * Watches the events of the whole application, since keys go to whichever widget has the focus,
 * and passes those of one window to the view model's live input. Step keys are claimed at
 * ShortcutOverride and handled at the KeyPress that follows; other presses are tried as piano keys
 * unless a command modifier is held. Losing the focus or pressing a modifier releases the held
 * notes.
 */
#include "ui/window/KeyboardFilter.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {
namespace {

// X11 key codes are the Linux evdev codes plus 8.
constexpr quint32 x11Offset = 8;

// Native code 38 becomes 30. Codes up to 8 give 0, because the unsigned subtraction would
// otherwise wrap or leave nothing.
uint32_t evdevCode(const QKeyEvent& key) {
  const quint32 native = key.nativeScanCode();
  return native > x11Offset ? native - x11Offset : 0;
}

bool isModifier(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
         key == Qt::Key_AltGr || key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}

// Shift is not counted, so a shifted key still reaches the piano.
bool hasCommandModifier(const QKeyEvent& key) {
  return (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
}

}  // namespace

KeyboardFilter::KeyboardFilter(ProjectViewModel& vm, QWidget& window) : QObject(&window), vm_(vm), window_(window) {
  qApp->installEventFilter(this);
}

bool KeyboardFilter::mine(QObject* watched) const {
  const auto* const widget = qobject_cast<const QWidget*>(watched);
  // The cast fails for objects that are not widgets, such as the native window Qt delivers a key
  // to first, so the key is not handled twice. Comparing windows leaves dialogs alone.
  return widget && widget->window() == &window_ && !vm_.isEditingText();
}

bool KeyboardFilter::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride: {
      // Claimed here, the step keys come back as key presses instead of
      // firing Delete Note or moving the selection.
      const auto& key = static_cast<const QKeyEvent&>(*event);
      if (!mine(watched) || !isStepKey(key)) return false;
      // Qt reads the accepted flag to skip the shortcut; returning true also keeps the widget from
      // answering the override itself.
      event->accept();
      return true;
    }
    case QEvent::KeyPress:
      return mine(watched) && keyDown(static_cast<const QKeyEvent&>(*event));
    case QEvent::KeyRelease:
      return mine(watched) && keyUp(static_cast<const QKeyEvent&>(*event));
    case QEvent::WindowDeactivate:
    case QEvent::FocusOut:
      // A key let go in another window sends no release here, so its note must end now. Text
      // editing is not checked, unlike for keys.
      if (watched == &window_ || qobject_cast<QWidget*>(watched) == window_.focusWidget())
        vm_.liveInput().releasePianoKeys();
      return false;
    default:
      return false;
  }
}

bool KeyboardFilter::isStepKey(const QKeyEvent& key) const {
  // Keypad arrows carry KeypadModifier in Qt and so do not count as step keys.
  if (!vm_.liveInput().stepEntry() || key.modifiers() != Qt::NoModifier) return false;
  switch (key.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Right:
    case Qt::Key_Left:
    case Qt::Key_Home:
    case Qt::Key_End: return true;
    default: return false;
  }
}

void KeyboardFilter::stepKey(const QKeyEvent& key) {
  LiveInput& live = vm_.liveInput();
  switch (key.key()) {
    case Qt::Key_Backspace: return live.stepBack();
    case Qt::Key_Left: return live.moveStep(StepMove::left);
    case Qt::Key_Home: return live.moveStep(StepMove::home);
    case Qt::Key_End: return live.moveStep(StepMove::end);
    // Tab and Right end up here, as the rest of what isStepKey admits; call this only after that
    // test.
    default: return live.stepForward();
  }
}

bool KeyboardFilter::keyDown(const QKeyEvent& key) {
  // Returning false lets the modifier go on to the widget, so shortcuts still work.
  if (isModifier(key.key())) {
    vm_.liveInput().releasePianoKeys();
    return false;
  }
  if (isStepKey(key)) {
    stepKey(key);
    return true;
  }
  if (hasCommandModifier(key)) return false;
  // The piano's answer decides whether the press is swallowed.
  return vm_.liveInput().pianoKeyDown(evdevCode(key), key.isAutoRepeat());
}

bool KeyboardFilter::keyUp(const QKeyEvent& key) {
  // X11 repeats a held key as releases and presses; the note stays.
  if (key.isAutoRepeat()) return false;
  return vm_.liveInput().pianoKeyUp(evdevCode(key));
}

}  // namespace varkoon
