#pragma once
// A command channel for process tests: the editor reads one command a line on
// standard input, acts through its own window (mouse clicks on the canvas and
// the transport, key presses that go through the menus' shortcuts) and
// answers one line on standard output.
//
//   click-cell PITCH TICK   a left click on that cell of the selected channel
//   click-strip SLOT CHANNEL a left click on that cell of the sequencer strip
//   order                   the song's cells by pattern name, "-" when empty:
//                           slots joined by "|", channels by " "
//   key SEQUENCE            a key press, e.g. "Ctrl+Z" or "Space"
//   key-down CODE, key-up CODE  a key of that evdev code pressed, or let go
//   click-play              the transport's play button
//   title                   the window title
//   playhead                the published playhead tick (-1 when stopped)
//   notes                   the number of notes in the song
//   note-list               the notes the roll edits, "PITCH:START:LENGTH" joined by ","
//   trigger TITLE           chooses the menu item of that title, in a submenu too
//                           ("disabled" when it is)
//   enabled TITLE           "true" or "false" for that menu item
//   checked TITLE           "true" or "false" for that checkable menu item
//   trigger-later TITLE     chooses the menu item once this answer is out, for
//                           items that open a modal dialog
//   copy-and-hang           copies every note of the channel, answers "ok" and stops
//                           itself (SIGSTOP) before it could serve the clipboard
//   choose-longest          in the export window: loops and fade, every pass, the longest fade
//   geometry                "X Y WIDTH HEIGHT MINWIDTH MINHEIGHT SCREENWIDTH SCREENHEIGHT" (available area)
//   modal                   the open modal dialog: "none", "file: TITLE" or "message: TEXT"
//   answer TEXT             clicks the message's button of that text, or gives
//                           the file dialog that file name and accepts it
#include <QObject>
#include <QSocketNotifier>
#include <QString>

namespace varkoon {

class VarkoonApp;

class EditorDriver final : public QObject {
 public:
  explicit EditorDriver(VarkoonApp& app);

 private:
  void readCommands();
  QString run(const QString& line);
  void answer(const QString& text);

  VarkoonApp& app_;
  QSocketNotifier input_;
  QByteArray pending_;
};

}  // namespace varkoon
