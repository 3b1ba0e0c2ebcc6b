#pragma once
// Ties view-model change signals to a Qt object's lifetime: the callback
// runs (synchronously, on the main thread) at every emit of any of the
// signals until `owner` is destroyed, then the subscriptions end by
// themselves. The signals may be destroyed first.
//
//   observeUpdate(*canvas, {&vm.changed().project, &vm.changed().playhead});   // repaint
//   observe(*this, {&vm.changed().project}, [this] { rebuildCards(); });       // rebuild
//
// A callback runs inside whatever operation emitted the signal, possibly
// from a kit control's mouse handler: to rebuild, update widgets in place or
// replace them with clearLayout()/deleteLater(), never delete them directly.
//
// Signal has a member emit(): every target that includes it next to Qt
// needs QT_NO_KEYWORDS, which linking varkoon_widgets brings along (write
// Q_SIGNALS, Q_SLOTS and Q_EMIT in Qt code).
#include <functional>
#include <initializer_list>

class QObject;
class QWidget;

namespace varkoon {

class Signal;

void observe(QObject& owner, std::initializer_list<Signal*> sources, std::function<void()> onChange);

// Schedules a repaint of `widget` at every change.
void observeUpdate(QWidget& widget, std::initializer_list<Signal*> sources);

}  // namespace varkoon
