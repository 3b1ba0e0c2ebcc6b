#include "app/driven/EditorDriver.hpp"

#include <unistd.h>

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <cstdio>

#include "app/VarkoonApp.hpp"
#include "ui/panels/TransportView.hpp"
#include "ui/pianoroll/PianoRollCanvas.hpp"
#include "ui/widgets/PixelButton.hpp"

namespace varkoon {
namespace {

QPoint cellCentre(const PianoRollCanvas& canvas, int64_t pitch, int64_t tick) {
  const PianoRollGeometry g = canvas.layout();
  return QPointF(g.x(tick) + g.cellWidth / 2, g.rowTop(g.rowOfPitch(pitch)) + g.rowHeight / 2).toPoint();
}

// The editor's widgets have no meta-object of their own, so findChild cannot
// tell them apart.
template <class T>
T* findWidget(QWidget& root) {
  for (QWidget* child : root.findChildren<QWidget*>())
    if (auto* found = dynamic_cast<T*>(child)) return found;
  return nullptr;
}

// A menu item by its title, in any menu of the menu bar or their submenus.
QAction* itemIn(const QMenu& menu, const QString& title) {
  for (QAction* item : menu.actions()) {
    if (item->text() == title) return item;
    if (item->menu())
      if (QAction* found = itemIn(*item->menu(), title)) return found;
  }
  return nullptr;
}

QAction* menuItem(QMainWindow& window, const QString& title) {
  for (const QAction* menu : window.menuBar()->actions())
    if (QAction* found = itemIn(*menu->menu(), title)) return found;
  return nullptr;
}

QString noteList(const Channel& channel) {
  QStringList notes;
  for (const Note& n : channel.notes) notes << QString("%1:%2:%3").arg(n.pitch).arg(n.start).arg(n.length);
  return notes.join(',');
}

}  // namespace

EditorDriver::EditorDriver(VarkoonApp& app)
    : QObject(&app.window()), app_(app), input_(STDIN_FILENO, QSocketNotifier::Read) {
  connect(&input_, &QSocketNotifier::activated, this, [this] { readCommands(); });
  app_.window().activateWindow();
  answer("ready");
}

void EditorDriver::readCommands() {
  char buffer[4096];
  const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
  if (count <= 0) {
    input_.setEnabled(false);
    return;
  }
  pending_.append(buffer, count);
  for (qsizetype end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n')) {
    const QString line = QString::fromUtf8(pending_.left(end)).trimmed();
    pending_.remove(0, end + 1);
    answer(run(line));
  }
}

QString EditorDriver::run(const QString& line) {
  const QStringList words = line.split(' ', Qt::SkipEmptyParts);
  if (words.isEmpty()) return "error: empty command";
  const QString& command = words[0];
  QMainWindow& window = app_.window();
  if (command == "click-cell" && words.size() == 3) {
    auto* canvas = findWidget<PianoRollCanvas>(window);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, cellCentre(*canvas, words[1].toLongLong(), words[2].toLongLong()));
    return "ok";
  }
  if (command == "key" && words.size() == 2) {
    const QKeyCombination key = QKeySequence(words[1])[0];
    QTest::keyClick(&window, key.key(), key.keyboardModifiers());
    return "ok";
  }
  if (command == "click-play") {
    auto* play = findWidget<TransportView>(window)->playButton();
    QTest::mouseClick(play, Qt::LeftButton, {}, play->rect().center());
    return "ok";
  }
  if ((command == "trigger" || command == "enabled" || command == "checked") && words.size() >= 2) {
    QAction* const item = menuItem(window, QStringList(words.mid(1)).join(' '));
    if (!item) return "error: no menu item " + line;
    if (command == "enabled") return item->isEnabled() ? "true" : "false";
    if (command == "checked") return item->isChecked() ? "true" : "false";
    if (!item->isEnabled()) return "disabled";
    item->trigger();
    return "ok";
  }
  if (command == "note-list") return noteList(app_.viewModel().selectedChannel());
  if (command == "title") return window.windowTitle();
  if (command == "playhead") return QString::number(app_.viewModel().playhead());
  if (command == "notes") {
    qsizetype notes = 0;
    for (const auto& channel : app_.viewModel().project().channels) notes += static_cast<qsizetype>(channel.notes.size());
    return QString::number(notes);
  }
  return "error: unknown command " + line;
}

void EditorDriver::answer(const QString& text) {
  std::fputs((text + '\n').toUtf8().constData(), stdout);
  std::fflush(stdout);
}

}  // namespace varkoon
