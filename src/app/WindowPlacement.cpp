#include "app/WindowPlacement.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <optional>

#include "viewmodel/ports/Settings.hpp"

namespace varkoon {
namespace {

// How much of the window must show on one screen for its position to count.
constexpr QSize visibleEnough{64, 32};
// Three quarters of the area: each side by the square root.
constexpr double defaultSideShare = 0.8660254037844386;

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

// The available area of the screen that shows most of `frame`, else of the
// primary screen.
QRect screenFor(const QRect& frame) {
  QRect best;
  qint64 bestArea = -1;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect shown = screen->availableGeometry().intersected(frame);
    const qint64 area = shown.isEmpty() ? 0 : qint64(shown.width()) * shown.height();
    if (area > bestArea && area > 0) {
      best = screen->availableGeometry();
      bestArea = area;
    }
  }
  if (bestArea > 0) return best;
  const QScreen* primary = QGuiApplication::primaryScreen();
  return primary ? primary->availableGeometry() : QRect();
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

QRect WindowPlacement::clampedTo(const QRect& frame, const QRect& screen) {
  const QSize size = frame.size().boundedTo(screen.size());
  const int x = std::clamp(frame.x(), screen.left(), screen.left() + screen.width() - size.width());
  const int y = std::clamp(frame.y(), screen.top(), screen.top() + screen.height() - size.height());
  return {QPoint(x, y), size};
}

QSize WindowPlacement::defaultSize(const QSize& available, const QSize& least) {
  const QSize share(static_cast<int>(available.width() * defaultSideShare),
                    static_cast<int>(available.height() * defaultSideShare));
  return share.expandedTo(least).boundedTo(available);
}

void WindowPlacement::restore() {
  const auto saved = parseGeometry(settings_.value(geometryKey));
  const bool placed = saved && showsOnAScreen(*saved, availableScreens());
  const QRect screen = screenFor(placed ? *saved : QRect(window_.pos(), window_.size()));
  if (screen.isEmpty()) return;
  fitMinimumSizeTo(screen.size());
  const QRect wanted = clampedTo(QRect(placed ? saved->topLeft() : window_.pos(),
                                       saved ? saved->size() : defaultSize(screen.size(), window_.size())),
                                 screen);
  window_.resize(wanted.size());  // the minimum size still applies
  if (placed) window_.move(clampedTo(QRect(wanted.topLeft(), window_.size()), screen).topLeft());
  if (settings_.value(maximizedKey) == "true") window_.setWindowState(window_.windowState() | Qt::WindowMaximized);
}

// A minimum larger than the screen would put controls out of reach; the
// content's own minimum gives way, by what the window adds around it.
void WindowPlacement::fitMinimumSizeTo(const QSize& screen) {
  auto* const main = qobject_cast<QMainWindow*>(&window_);
  QWidget* const content = main ? main->centralWidget() : nullptr;
  if (!content) return;
  const QSize around = window_.minimumSizeHint() - content->minimumSize();
  content->setMinimumSize(content->minimumSize().boundedTo((screen - around).expandedTo(QSize(0, 0))));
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
