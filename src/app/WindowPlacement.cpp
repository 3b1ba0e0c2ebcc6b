#include "app/WindowPlacement.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "viewmodel/Settings.hpp"

namespace varkoon {
namespace {

// How much of the window must show on one screen for its position to count.
constexpr QSize visibleEnough{64, 32};

std::optional<QRect> parseGeometry(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const QStringList parts = QString::fromStdString(*text).split(' ');
  if (parts.size() != 4) return std::nullopt;
  int numbers[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    numbers[i] = parts[i].toInt(&ok);
    if (!ok) return std::nullopt;
  }
  if (numbers[2] <= 0 || numbers[3] <= 0) return std::nullopt;
  return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

QList<QRect> availableScreens() {
  QList<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
  return screens;
}

}  // namespace

WindowPlacement::WindowPlacement(QWidget& window, Settings& settings)
    : QObject(&window), window_(window), settings_(settings) {
  restore();
  connect(qApp, &QCoreApplication::aboutToQuit, this, &WindowPlacement::save);
}

bool WindowPlacement::showsOnAScreen(const QRect& frame, const QList<QRect>& screens) {
  const QSize needed = visibleEnough.boundedTo(frame.size());
  for (const QRect& screen : screens) {
    const QRect shown = screen.intersected(frame);
    if (shown.width() >= needed.width() && shown.height() >= needed.height()) return true;
  }
  return false;
}

void WindowPlacement::restore() {
  const auto saved = parseGeometry(settings_.value(geometryKey));
  if (!saved) return;
  window_.resize(saved->size());  // the minimum size still applies
  if (showsOnAScreen(QRect(saved->topLeft(), window_.size()), availableScreens())) window_.move(saved->topLeft());
  if (settings_.value(maximizedKey) == "true") window_.setWindowState(window_.windowState() | Qt::WindowMaximized);
}

// The normal geometry, so a maximized window comes back to its old size when
// it is restored.
void WindowPlacement::save() {
  const bool maximized = window_.isMaximized();
  const QRect frame = maximized ? window_.normalGeometry() : QRect(window_.pos(), window_.size());
  const QString geometry =
      QString("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
  settings_.change({{geometryKey, geometry.toStdString()},
                    {maximizedKey, maximized ? std::optional<std::string>("true") : std::nullopt}});
}

}  // namespace varkoon
