#pragma once
// Keyboard use of the pixel kit's controls, as a desktop program's: Tab
// moves the focus through them and the focused one shows a ring. A control
// takes the focus by Tab only, so a click leaves the keyboard where it was
// (with the roll and the keyboard piano). The keys a control reacts to reach
// it ahead of the menus' shortcuts while it has the focus, so Space presses
// a focused button instead of starting playback.
//
//   takeTabFocus(*this);                                      // in the constructor
//   bool event(QEvent* e) override { return claimArrowKeys(*e) || QWidget::event(e); }
//   if (const int step = arrowStep(*key)) stepBy(step);       // in keyPressEvent
class QEvent;
class QKeyEvent;
class QWidget;

namespace varkoon {

// Tab focus, and the ring that shows it drawn over the control's children.
void takeTabFocus(QWidget& control);
// For a shortcut override of an arrow key, or of Space, Return or Enter,
// pressed without modifiers: accepts it, so the key comes to the control as
// a key press, and returns true.
bool claimArrowKeys(QEvent& event);
bool claimPressKeys(QEvent& event);
// +1 for Up or Right, -1 for Down or Left, 0 for any other key or with a modifier.
int arrowStep(const QKeyEvent& key);
// Space, Return or Enter without modifiers: the keys that press a button.
bool isPressKey(const QKeyEvent& key);

}  // namespace varkoon
