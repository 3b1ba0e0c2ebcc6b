/*
 * Builds a PixelButton around a PixelIcon with one shared padding and glyph size, so the step
 * buttons differ only in glyph, action and parent; without a parent, the caller must place the
 * button in a layout or own it.
 */
#include "ui/widgets/StepButton.hpp"

#include <utility>

#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelButton.hpp"
#include "ui/widgets/PixelIcon.hpp"

namespace varkoon {
namespace {
constexpr int stepPadding = 5;
constexpr qreal glyphPixel = 2;
}  // namespace

PixelButton* makeStepButton(Glyph glyph, std::function<void()> action, QWidget* parent) {
  auto* const button = new PixelButton(false, Palette::text, stepPadding, std::move(action),
                                       new PixelIcon(glyph, glyphPixel, Palette::text), parent);
  button->setFocusPolicy(Qt::NoFocus);  // the arrow keys step the control it belongs to
  return button;
}

}  // namespace varkoon
