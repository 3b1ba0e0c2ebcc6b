#pragma once
// The one typeface of the editor: monospaced bold (DejaVu Sans Mono Bold, or
// the system's fixed font where it is missing). One point is one
// device-independent pixel, so sizes are pixel sizes, rounded to whole pixels.
//
//   painter.setFont(pixelFont(9));                        // bar numbers: plain face
//   drawPixelLabel(painter, rowRect, Qt::AlignRight | Qt::AlignVCenter,
//                  "C4", 9, Palette::text);               // a label drawn on a canvas
// For a label widget use PixelLabel (PixelLabel.hpp).
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace varkoon {

inline constexpr qreal pixelLetterSpacing = 1.2;

// The face without letter spacing (bar numbers, the tempo entry field).
QFont pixelFont(qreal size);

// The label face: pixelFont with 1.2 points of extra spacing between letters.
QFont pixelLabelFont(qreal size);

// How a label shows its text: upper case; the stored text stays as it is.
QString pixelLabelText(const QString& text);

// Draws `text` in the label style, aligned within `rect`.
void drawPixelLabel(QPainter& painter, const QRectF& rect, Qt::Alignment alignment,
                    const QString& text, qreal size, const QColor& color);

}  // namespace varkoon
