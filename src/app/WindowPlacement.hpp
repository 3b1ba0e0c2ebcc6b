#pragma once
#include <QList>
#include <QObject>
#include <QRect>

class QWidget;

namespace varkoon {

class Settings;

// Remembers the window's size and position across runs: restores them when
// created and stores them when the application quits; with nothing stored the
// window takes most of its screen (defaultSize). A position that would leave
// the window off every screen is ignored (the window system places it);
// the window is kept within the available area of its screen, whatever the
// settings file says or the scale factor makes of the sizes, and so is its
// minimum size.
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
  // `frame` made to fit `screen`: no larger, then moved inside it.
  static QRect clampedTo(const QRect& frame, const QRect& screen);
  // The size of a window with nothing saved: about three quarters of the
  // screen's available area, in its proportions, at least `least`, at most
  // the whole area.
  static QSize defaultSize(const QSize& available, const QSize& least);

 private:
  void fitMinimumSizeTo(const QSize& screen);

  QWidget& window_;
  Settings& settings_;
};

}  // namespace varkoon
