#pragma once
// The editor's six flat colours and one accent per channel.
//
//   painter.fillRect(r, Palette::panel);
//   bar->setAccent(Palette::accent(ChannelKind::wave));
//   painter.fillRect(r, Palette::withOpacity(Palette::line, 0.35));
#include <QColor>

#include "model/ChannelKind.hpp"

namespace varkoon::Palette {

inline constexpr QColor background{16, 19, 28};
inline constexpr QColor panel{27, 33, 50};
inline constexpr QColor well{10, 12, 19};
inline constexpr QColor line{44, 51, 72};
inline constexpr QColor text{232, 239, 248};
inline constexpr QColor textDim{110, 124, 155};

// The identity colour of a channel: its card, volume cells, selected segments and notes.
constexpr QColor accent(ChannelKind kind) {
  switch (kind) {
    case ChannelKind::pulse1: return {242, 212, 92};
    case ChannelKind::pulse2: return {95, 208, 240};
    case ChannelKind::wave: return {169, 139, 245};
    case ChannelKind::noise: return {242, 112, 122};
  }
  return text;
}

// The colour with its opacity multiplied by `opacity` (0 to 1).
inline QColor withOpacity(QColor color, qreal opacity) {
  color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
  return color;
}

}  // namespace varkoon::Palette
