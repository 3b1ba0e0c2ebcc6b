#pragma once
#include <QList>
#include <QObject>
#include <QRect>

class QWidget;

namespace varkoon {

class Settings;

// Remembers the window's size and position across runs: restores them when
// created and stores them when the application quits. A position that would
// leave the window off every screen is ignored (the window system places it),
// and the window's minimum size still holds.
class WindowPlacement final : public QObject {
 public:
  static constexpr const char* geometryKey = "Window/geometry";  // "x y width height"
  static constexpr const char* maximizedKey = "Window/maximized";

  // Owned by `window`.
  WindowPlacement(QWidget& window, Settings& settings);

  void restore();
  void save();

  // Whether enough of a window at `frame` would show on one of the screens
  // to grab it.
  static bool showsOnAScreen(const QRect& frame, const QList<QRect>& screens);

 private:
  QWidget& window_;
  Settings& settings_;
};

}  // namespace varkoon
