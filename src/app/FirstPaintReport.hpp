#pragma once
#include <QElapsedTimer>
#include <functional>

class QWidget;

namespace varkoon {

// Calls `atPaint` inside the widget's first paint event, once; the most
// recently given is called first.
void whenFirstPainted(QWidget& widget, std::function<void()> atPaint);

// A start-up probe, off unless VARKOON_REPORT_FIRST_PAINT is set: then the
// editor prints one line on standard error once its window has first been
// painted, "varkoon: first paint <ms> ms after start" (start is main()'s
// first line), and goes on running. The start-up benchmark and the process
// tests wait for this line; the editor reads no other environment variable.
void reportFirstPaintIfAsked(QWidget& window, QElapsedTimer sinceStart);

}  // namespace varkoon
