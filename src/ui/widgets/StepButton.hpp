#pragma once
// The small inactive +/- buttons of the transport bar (tempo and zoom):
// padding 5, a 2-point glyph in Palette::text, no tooltip.
//
//   row->addWidget(makeStepButton(PixelGlyph::plus, [&vm] { vm.setTempo(vm.project().tempo + 1); }));
#include <functional>

#include "ui/widgets/PixelGlyph.hpp"

class QWidget;

namespace varkoon {

class PixelButton;

PixelButton* makeStepButton(Glyph glyph, std::function<void()> action, QWidget* parent = nullptr);

}  // namespace varkoon
