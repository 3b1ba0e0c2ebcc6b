#pragma once
// A one-line caption in the label style: monospaced bold, 1.2 points of
// letter spacing, shown in upper case. Its size hint is exactly the text's
// extent, so layouts place it with no extra margin; the text is centred when
// it is given more room.
//
//   auto* caption = new PixelLabel("Bars", 10, Palette::textDim, parent);  // shows BARS
//   caption->setColor(Palette::background);
#include <QColor>
#include <QString>
#include <QWidget>

namespace varkoon {

class PixelLabel : public QWidget {
 public:
  PixelLabel(QString text, qreal size, QColor color, QWidget* parent = nullptr);

  // The stored text, in the case it was given.
  QString text() const { return text_; }
  // The text as shown (upper case).
  QString displayText() const;
  void setText(QString text);

  QColor color() const { return color_; }
  void setColor(QColor color);

  // How wide `text` shows in this label's style.
  int textWidth(const QString& text) const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QColor color_;
};

}  // namespace varkoon
