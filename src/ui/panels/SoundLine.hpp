#pragma once
// What the lines of the current sound share (its choice, envelope and drum):
// their room and spacing, how a time steps and how it reads, so they cannot
// drift apart.
//
//   auto* row = sound_line::makeLine(*this);         // fixed height, padded row
//   const QString shown = sound_line::timeText(0.25);  // "250MS"
#include <QString>
#include <QtGlobal>

class QHBoxLayout;
class QWidget;

namespace varkoon::sound_line {

constexpr int height = 32;
constexpr int itemSpacing = 12;
constexpr int sidePadding = 12;
constexpr qreal labelSize = 10;

// Gives `line` its fixed height and the padded row its controls go in.
QHBoxLayout* makeLine(QWidget& line);

// A step multiplies (direction > 0) or divides a time by the same factor,
// so small times step as finely as large ones.
double steppedTime(double seconds, int direction);

// Milliseconds below a second ("250MS"), else seconds ("1.50S").
QString timeText(double seconds);

}  // namespace varkoon::sound_line
