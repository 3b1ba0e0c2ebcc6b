// The yardstick for the editor's start-up: the trivial Qt Widgets program, a
// main window of the editor's size with one line of text, that says when it
// first painted, as the editor does under VARKOON_REPORT_FIRST_PAINT.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPaintEvent>
#include <cstdio>

namespace {

class TrivialWindow final : public QMainWindow {
 protected:
  void paintEvent(QPaintEvent* event) override {
    QMainWindow::paintEvent(event);
    if (painted_) return;
    painted_ = true;
    std::fputs("varkoon: first paint\n", stderr);
    std::fflush(stderr);
  }

 private:
  bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  TrivialWindow window;
  window.setCentralWidget(new QLabel("Hello"));  // owned by the window
  window.resize(1100, 760);
  window.show();
  return QApplication::exec();
}
