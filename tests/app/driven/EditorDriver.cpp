/*
 * Turns command lines from standard input into actions on the running editor and answers on
 * standard output. The notifier wakes readCommands(), which gathers bytes in pending_, cuts off
 * complete lines and gives each to run(); the text that run() returns goes out through answer().
 * All of this happens inside Qt's event loop, so commands can still arrive while a modal dialog
 * runs its own loop. The free functions find the widgets, menu items and dialogs that the commands
 * act on.
 */
#include "app/driven/EditorDriver.hpp"

#include <signal.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "app/VarkoonApp.hpp"
#include "app/support/ModalDriver.hpp"
#include "viewmodel/documents/ExportController.hpp"
#include "ui/panels/TransportStatus.hpp"
#include "ui/panels/TransportView.hpp"
#include "ui/pianoroll/PianoRollCanvas.hpp"
#include "ui/song/StripCanvas.hpp"
#include "ui/widgets/PixelButton.hpp"

namespace varkoon {
namespace {

// Aims at the middle of the cell to keep clear of its borders when rounding to pixels. A cell at x
// 40 and y 60, 10 wide and 8 high, gives the point (45, 64).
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
    // The text must match exactly, with any ampersand or ellipsis. An item that opens a submenu is
    // compared itself before its contents are searched.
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

// Two slots of two channels, where only the second cell of the first slot is empty, read for
// example "A -|B C".
QString orderText(const Project& project) {
  QStringList slots;
  for (size_t slot = 0; slot < project.order.size(); ++slot) {
    QStringList cells;
    for (size_t channel = 0; channel < project.channels.size(); ++channel) {
      const Pattern* pattern = project.cellPattern(slot, channel);
      cells << (pattern ? QString::fromStdString(pattern->name) : QString("-"));
    }
    slots << cells.join(' ');
  }
  return slots.join('|');
}

// A note of pitch 67 at tick 4 with length 8 becomes "67:4:8". Without notes the text is empty,
// and so is the answer line.
QString noteList(const std::vector<Note>& edited) {
  QStringList notes;
  for (const Note& n : edited) notes << QString("%1:%2:%3").arg(n.pitch).arg(n.start).arg(n.length);
  return notes.join(',');
}

// What the open modal dialog is: "none", "file: TITLE" or "message: TEXT".
QString modalDescription() {
  QWidget* const modal = QApplication::activeModalWidget();
  if (!modal) return "none";
  // Message boxes are told apart first; any other modal widget is described by its window title.
  if (auto* box = qobject_cast<QMessageBox*>(modal)) return "message: " + box->text();
  return "file: " + modal->windowTitle();
}

// A file dialog takes the words as a file name; in any other modal widget they name a button.
// run() split the line at spaces and dropped empty parts, so several spaces in a row arrive here
// as one.
QString answerModal(const QStringList& words) {
  QWidget* const modal = QApplication::activeModalWidget();
  if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
    // The widget dialog takes what its name field says, as a user types it.
    auto* const name = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (!name) return "error: no file name field";
    name->setText(words.join(' '));
    QMetaObject::invokeMethod(dialog, "accept");
    return "ok";
  }
  if (!modal) return "error: no modal dialog";
  // The mnemonic mark is removed from a copy of the label, so "&Save" answers to "Save" and the
  // button keeps its text.
  for (QAbstractButton* button : modal->findChildren<QAbstractButton*>())
    if (button->text().remove('&') == words.join(' ')) {
      // The click may close the dialog and delete its buttons, so the loop must not go on after
      // it.
      button->click();
      return "ok";
    }
  return "error: no button " + words.join(' ');
}

// The open file dialog's file type, by its label with "_" for spaces
// ("WAV_16-bit" for "WAV 16-bit (*.wav)"), then the
// file name, as a user picks both.
QString answerAs(const QString& typeLabel, const QStringList& name) {
  auto* const dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
  if (!dialog) return "error: no file dialog";
  const QStringList types = dialog->nameFilters();
  const QString label = QString(typeLabel).replace('_', ' ');  // one word on the command line
  // The " (" makes the label match in full: "WAV" alone does not pick "WAV 16-bit (*.wav)".
  const auto type = std::find_if(types.begin(), types.end(), [&](const QString& t) { return t.startsWith(label + " ("); });
  if (type == types.end()) return "error: no file type " + typeLabel + " in " + types.join(", ");
  // The type has to be chosen first, since answerModal() accepts the dialog.
  dialog->selectNameFilter(*type);
  return answerModal(name);
}

// The export window's longest output: loops and fade, every pass, the
// longest fade.
QString chooseLongest() {
  QWidget* const modal = QApplication::activeModalWidget();
  if (!modal) return "error: no modal dialog";
  for (auto* box : modal->findChildren<QComboBox*>()) box->setCurrentIndex(box->findText("Loops and fade"));
  // Each box goes to its own maximum, so no limits are repeated here. QDoubleSpinBox does not
  // derive from QSpinBox and needs a loop of its own.
  for (auto* spin : modal->findChildren<QSpinBox*>()) spin->setValue(spin->maximum());
  for (auto* spin : modal->findChildren<QDoubleSpinBox*>()) spin->setValue(spin->maximum());
  return "ok";
}

}  // namespace

// The window becomes the parent and deletes the driver, which is why the caller can create it with
// a bare new.
EditorDriver::EditorDriver(VarkoonApp& app)
    : QObject(&app.window()), app_(app), input_(STDIN_FILENO, QSocketNotifier::Read) {
  connect(&input_, &QSocketNotifier::activated, this, [this] { readCommands(); });
  app_.window().activateWindow();
  // Sent after the notifier is connected, so whoever waits for this line knows that commands are
  // being heard.
  answer("ready");
}

void EditorDriver::readCommands() {
  char buffer[4096];
  // One read takes at most 4096 bytes. If more is waiting, the descriptor stays readable and the
  // notifier fires again.
  const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
  // Zero means the end of input and a negative count an error. A closed pipe stays readable, so a
  // notifier left enabled would fire without end.
  if (count <= 0) {
    input_.setEnabled(false);
    return;
  }
  pending_.append(buffer, count);
  // Input may be cut anywhere: "tem" followed by "po\nnotes\n" gives the commands "tempo" and
  // "notes". Text is decoded only once its line is complete, so a UTF-8 character split between
  // two reads stays whole.
  for (qsizetype end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n')) {
    const QString line = QString::fromUtf8(pending_.left(end)).trimmed();
    // Taken out before run(), because a command can start a nested event loop that enters
    // readCommands() again and would find the same line. For the same reason the loop searches
    // pending_ afresh each time.
    pending_.remove(0, end + 1);
    answer(run(line));
  }
}

// For commands with arguments the word count is part of the condition, so a wrong count falls
// through to the "unknown command" answer. A number that cannot be parsed counts as 0.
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
  if (command == "click-strip" && words.size() == 3) {
    auto* strip = findWidget<StripCanvas>(window);
    const Cell cell{words[1].toULongLong(), words[2].toULongLong()};
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->geometry().cellRect(cell).center().toPoint());
    return "ok";
  }
  if (command == "order") return orderText(app_.viewModel().project());
  if (command == "key" && words.size() == 2) {
    // Only the first combination of a sequence is used: "Ctrl+Z" becomes the Z key with the
    // control modifier.
    const QKeyCombination key = QKeySequence(words[1])[0];
    QTest::keyClick(&window, key.key(), key.keyboardModifiers());
    return "ok";
  }
  // The key is sent as Key_unknown, so only the scan code tells keys apart: code 30 arrives as 38.
  if ((command == "key-down" || command == "key-up") && words.size() == 2) {
    // As X11 delivers a key, with its scan code (the evdev code plus 8).
    QKeyEvent event(command == "key-down" ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_unknown,
                    Qt::NoModifier, words[1].toUInt() + 8, 0, 0);
    // Keys go to the widget with the focus, as they do for a user, or to the window when nothing
    // has it.
    QWidget* const target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    QApplication::sendEvent(target, &event);
    return "ok";
  }
  if (command == "click-play") {
    auto* play = findWidget<TransportView>(window)->playButton();
    QTest::mouseClick(play, Qt::LeftButton, {}, play->rect().center());
    return "ok";
  }
  if (command == "modal") return modalDescription();
  if (command == "transport-status") return findWidget<TransportView>(window)->status()->text();
  if (command == "answer" && words.size() >= 2) return answerModal(words.mid(1));
  if (command == "answer-as" && words.size() >= 3) return answerAs(words[1], words.mid(2));
  if (command == "exporting") return app_.exports().isExporting() ? "true" : "false";
  if (command == "copy-and-hang") {
    // Owns the clipboard, then stops before it could answer anyone asking
    // for the contents: a clipboard owner that never answers.
    app_.viewModel().selectAll();
    app_.viewModel().copy();
    // Answered by hand because the process stops before run() can return. "continued" follows as a
    // second line only if the process is resumed.
    answer("ok");
    ::raise(SIGSTOP);
    return "continued";
  }
  if (command == "choose-longest") return chooseLongest();
  if (command == "geometry") {
    const QRect screen = window.screen()->availableGeometry();
    return QString("%1 %2 %3 %4 %5 %6 %7 %8")
        .arg(window.x()).arg(window.y()).arg(window.width()).arg(window.height())
        .arg(window.minimumSizeHint().width()).arg(window.minimumSizeHint().height())
        .arg(screen.width()).arg(screen.height());
  }
  if (command == "trigger-later" && words.size() >= 2) {
    QAction* const item = menuItem(window, QStringList(words.mid(1)).join(' '));
    if (!item || !item->isEnabled()) return "error: no enabled menu item " + line;
    // The zero timer fires once control is back in the event loop, after the answer is out.
    // Triggered directly, an item with a modal dialog would hold the answer back until that dialog
    // closed.
    QTimer::singleShot(0, item, &QAction::trigger);
    return "ok";
  }
  if ((command == "trigger" || command == "enabled" || command == "checked") && words.size() >= 2) {
    QAction* const item = menuItem(window, QStringList(words.mid(1)).join(' '));
    if (!item) return "error: no menu item " + line;
    if (command == "enabled") return item->isEnabled() ? "true" : "false";
    if (command == "checked") return item->isChecked() ? "true" : "false";
    // Triggering a disabled action does nothing, so this is reported instead of a misleading "ok".
    if (!item->isEnabled()) return "disabled";
    item->trigger();
    return "ok";
  }
  if (command == "import-midi" && words.size() == 2) {
    // Picks the file in the open panel, then takes the import window's first guess.
    const QFileInfo file(words[1]);
    // Each handler is set up before the step that opens its dialog. The trigger below returns when
    // the dialogs are done, so "ok" comes after them.
    testkit::whenModal<QFileDialog>([file](QFileDialog& panel) {
      panel.setDirectory(file.absolutePath());
      if (auto* const name = panel.findChild<QLineEdit*>("fileNameEdit")) name->setText(file.fileName());
      testkit::whenModal<QDialog>([](QDialog& window) { window.accept(); });
      QMetaObject::invokeMethod(&panel, "accept");
    });
    QAction* const item = menuItem(window, "Import MIDI\u2026");
    if (!item) return "error: no menu item Import MIDI";
    item->trigger();
    return "ok";
  }
  if (command == "tempo") return QString::number(app_.viewModel().project().tempo);
  if (command == "note-list") return noteList(app_.viewModel().editedNotes());
  if (command == "title") return window.windowTitle();
  if (command == "playhead") return QString::number(app_.viewModel().playhead());
  if (command == "notes") {
    qsizetype notes = 0;
    for (const auto& channel : app_.viewModel().project().channels) notes += static_cast<qsizetype>(channel.pattern(0).notes.size());
    return QString::number(notes);
  }
  return "error: unknown command " + line;
}

void EditorDriver::answer(const QString& text) {
  std::fputs((text + '\n').toUtf8().constData(), stdout);
  // Output to a pipe is buffered in blocks; without the flush the reader would wait for a line
  // still held here.
  std::fflush(stdout);
}

}  // namespace varkoon
