#pragma once
// The tempo part of the transport bar: "BPM", minus, the tempo, plus. The
// tempo shows as a number; a click on it turns it into a text field holding
// the old value, which gets the keyboard on the next event-loop turn. Return,
// the field losing focus or a press anywhere else commits what was typed;
// there is no cancel. While the field has the keyboard the view model's
// isEditingText is set, so menu shortcuts that type text stay quiet. With
// the keyboard focus (by Tab) the arrow keys step the tempo and Return or
// Space opens the field.
//
//   auto* tempo = new TempoControl(vm, parent);
//   tempo->startEditing();   // as a click on the number does
//   tempo->commitTempo();    // as Return does
#include <QWidget>

class QLineEdit;

namespace varkoon {

class PixelButton;
class PixelLabel;
class PlainButton;
class ProjectViewModel;
class TempoField;

class TempoControl : public QWidget {
 public:
  explicit TempoControl(ProjectViewModel& vm, QWidget* parent = nullptr);

  bool isEditingTempo() const { return editingTempo_; }
  void startEditing();
  // Sets the typed tempo if it reads as one (clamped by the view model) and
  // returns to the number. Harmless when run again for the same edit.
  void commitTempo();

  PixelButton* minusButton() const { return minus_; }
  PixelButton* plusButton() const { return plus_; }
  PlainButton* display() const { return display_; }
  PixelLabel* displayLabel() const { return displayLabel_; }
  QLineEdit* field() const;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildDisplay();
  void buildField();
  void refresh();
  void focusChanged(bool focused);
  void focusField();

  ProjectViewModel& vm_;
  bool editingTempo_ = false;
  PixelButton* minus_ = nullptr;
  PixelButton* plus_ = nullptr;
  PlainButton* display_ = nullptr;
  PixelLabel* displayLabel_ = nullptr;
  TempoField* field_ = nullptr;
};

}  // namespace varkoon
