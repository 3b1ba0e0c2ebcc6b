/*
 * Builds one QPalette from the editor's own colours and installs it together with the Fusion
 * style. applyAppearance() sets the style first, then the palette for the application, then the
 * same palette again for a few widget classes.
 */
#include "app/Appearance.hpp"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

#include "ui/widgets/Palette.hpp"

namespace varkoon {
namespace {

QPalette darkPalette() {
  QPalette p;
  const auto set = [&p](QPalette::ColorRole role, QColor color) { p.setColor(role, color); };
  set(QPalette::Window, Palette::panel);
  set(QPalette::WindowText, Palette::text);
  set(QPalette::Base, Palette::well);
  set(QPalette::AlternateBase, Palette::background);
  set(QPalette::Text, Palette::text);
  set(QPalette::PlaceholderText, Palette::textDim);
  set(QPalette::Button, Palette::panel);
  set(QPalette::ButtonText, Palette::text);
  set(QPalette::BrightText, Palette::text);
  set(QPalette::ToolTipBase, Palette::background);
  set(QPalette::ToolTipText, Palette::text);
  set(QPalette::Highlight, Palette::line);
  set(QPalette::HighlightedText, Palette::text);
  set(QPalette::Light, Palette::line);
  set(QPalette::Midlight, Palette::line);
  set(QPalette::Mid, Palette::background);
  set(QPalette::Dark, Palette::well);
  set(QPalette::Shadow, Palette::well);
  set(QPalette::Link, Palette::accent(ChannelKind::pulse2));
  // The set() calls above write a colour for all groups at once, disabled included. This override
  // has to come after them, or disabled text would get the full text colour back.
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, Palette::textDim);
  return p;
}

}  // namespace

void applyAppearance(QApplication& application) {
  // create() gives null when the style is not available; the current style then stays and the
  // palette is applied all the same. setStyle() takes ownership of the object.
  if (QStyle* fusion = QStyleFactory::create("Fusion")) application.setStyle(fusion);
  const QPalette palette = darkPalette();
  application.setPalette(palette);
  // The platform theme keeps palettes of its own for these; replace them too.
  for (const char* widgetClass : {"QMenuBar", "QMenu", "QToolTip", "QMessageBox", "QFileDialog"})
    QApplication::setPalette(palette, widgetClass);
}

}  // namespace varkoon
