#pragma once
#include <QColor>
#include <QPainter>
#include <QRectF>
#include <algorithm>
#include <cmath>

namespace varkoon {

// Qt's raster engine hands a blend of more than about 95 spans to the global
// thread pool in pieces and waits for them. For the thin tall strips a
// playhead step repaints, waking a dozen threads for each such blend, sixty
// times a second, costs more than the blend itself. A fill or a stretched
// image that may run the canvas's full height is painted instead in bands
// of whole scanlines short enough to stay on the calling thread, even under
// a clip of two strips with antialiased edges (a few spans a scanline each).
inline constexpr int paintBandRows = 12;

// Calls `paint` with each band of `area`, top to bottom; inner band edges
// fall on whole scanlines, so the pixels are those of painting `area` at once.
template <class Paint>
void forEachBand(const QRectF& area, Paint&& paint) {
  double top = area.top();
  while (top < area.bottom()) {
    const double bottom = std::min(area.bottom(), std::floor(top) + paintBandRows);
    paint(QRectF(area.left(), top, area.width(), bottom - top));
    top = bottom;
  }
}

inline void fillInBands(QPainter& painter, const QRectF& area, const QColor& color) {
  forEachBand(area, [&](const QRectF& band) { painter.fillRect(band, color); });
}

}  // namespace varkoon
