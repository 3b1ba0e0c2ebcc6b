#pragma once
// A caption, a value and -/+ step buttons: "A 0.004 - +". The value is read
// through `text` at every refresh(); the buttons call `step` with -1 or +1,
// and so do the arrow keys while it has the keyboard focus (Up and Right +1).
//
//   auto* attack = new ValueStepper("A", [&] { return QString::number(vm...); }, [&](int d) { ... });
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace varkoon {

class PixelButton;
class PixelLabel;

class ValueStepper : public QWidget {
 public:
  ValueStepper(const QString& caption, std::function<QString()> text, std::function<void(int)> step,
               QWidget* parent = nullptr);

  void refresh();
  // The value keeps room for the widest of `texts`, so what follows the
  // stepper stays put as its value changes.
  void reserveRoomFor(const QStringList& texts);
  QString valueText() const;
  PixelButton* down() const { return down_; }
  PixelButton* up() const { return up_; }

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::function<QString()> text_;
  std::function<void(int)> step_;
  PixelLabel* value_ = nullptr;
  PixelButton* down_ = nullptr;
  PixelButton* up_ = nullptr;
};

}  // namespace varkoon
