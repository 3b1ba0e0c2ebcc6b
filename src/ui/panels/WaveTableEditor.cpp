/*
 * Lets the user draw the wave channel's levels and passes each stroke on through one open edit. A
 * press copies the shown levels to drawn_ and opens stroke_; drawTo() then changes steps and sends
 * the whole table, until the release drops stroke_. Painting reads the levels from the view model,
 * not from drawn_, so the picture shows what the song holds. The editor around the grid adds the
 * preset button and decides what is visible.
 */
#include "ui/panels/WaveTableEditor.hpp"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/widgets/PlainButton.hpp"
#include "ui/widgets/Layout.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelLabel.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {
namespace {

constexpr int rows = static_cast<int>(waveLevelMax) + 1;
constexpr qreal labelSize = 10;
constexpr int sidePadding = 12;
constexpr int itemSpacing = 12;

// Relies on the project having a wave channel. Without one the result is the channel count, an
// index that at() in levels() refuses.
size_t waveChannel(const ProjectViewModel& vm) {
  const auto& channels = vm.project().channels;
  const auto found = std::find_if(channels.begin(), channels.end(), [](const Channel& c) { return c.kind == ChannelKind::wave; });
  return static_cast<size_t>(found - channels.begin());
}

}  // namespace

WaveTableGrid::WaveTableGrid(ProjectViewModel& vm, QWidget* parent) : QWidget(parent), vm_(vm) {
  setFixedSize(cellWidth * static_cast<int>(waveSteps), cellHeight * rows);
  setCursor(Qt::CrossCursor);
}

WaveLevels WaveTableGrid::levels() const {
  // Found by kind, not by selection, so the levels are right while another channel is selected.
  const Channel& c = vm_.project().channels.at(waveChannel(vm_));
  const Instrument sound = c.instrument(vm_.instruments().current(waveChannel(vm_)));
  return sound.waveTable.value_or(presetLevels(sound.wave));
}

// The reverse of the mapping in drawTo(). The highest level is the top row, so step 2 at level 15
// gives (20, 2).
QPointF WaveTableGrid::cellCentre(int step, int64_t level) const {
  return {(step + 0.5) * cellWidth, (static_cast<double>(waveLevelMax - level) + 0.5) * cellHeight};
}

void WaveTableGrid::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Palette::well);
  const QColor accent = Palette::accent(ChannelKind::wave);
  const WaveLevels shown = levels();
  const double middle = height() / 2.0;
  for (int i = 0; i < static_cast<int>(waveSteps); ++i) {
    // Level 10 has its top at (15 - 10) * 4 = 20, and a faint bar joins it to the middle at 32.
    // Below the middle the bar hangs down instead, hence the min and abs.
    const double top = static_cast<double>(waveLevelMax - shown[static_cast<size_t>(i)]) * cellHeight;
    painter.fillRect(QRectF(i * cellWidth, std::min(top, middle), cellWidth - 1, std::abs(middle - top) + 1),
                     Palette::withOpacity(accent, 0.35));
    painter.fillRect(QRectF(i * cellWidth, top, cellWidth - 1, cellHeight), accent);
  }
  painter.fillRect(QRectF(0, middle, width(), 1), Palette::line);
}

void WaveTableGrid::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return event->ignore();
  // The stroke starts from a full copy, so steps it does not touch keep their levels.
  drawn_ = levels();
  stroke_ = vm_.beginEdit();
  // With no last point, drawTo() treats the press as a single point and does not join it to an
  // earlier stroke.
  last_.reset();
  drawTo(event->position());
}

void WaveTableGrid::mouseMoveEvent(QMouseEvent* event) {
  // Without an open stroke drawTo() would use an empty optional.
  if (stroke_ && event->buttons().testFlag(Qt::LeftButton)) drawTo(event->position());
}

void WaveTableGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return event->ignore();
  stroke_.reset();
  last_.reset();
}

// Every step the pointer passed since the last event gets a level on the
// line between them, so a fast stroke leaves no gaps.
void WaveTableGrid::drawTo(QPointF point) {
  const QPointF from = last_.value_or(point);
  last_ = point;
  // Samples lie less than a cell apart, so no step is skipped: from x 10 to 50 there are 40 / 8 +
  // 1 = 6 pieces of about 6.7 pixels.
  const int steps = std::max(1, static_cast<int>(std::abs(point.x() - from.x()) / cellWidth) + 1);
  for (int k = 0; k <= steps; ++k) {
    const QPointF p = from + (point - from) * (static_cast<double>(k) / steps);
    // A drag may leave the grid while Qt still sends its moves, so both values are clamped and the
    // stroke follows the edge. Inside, y 21 is row 5 and so level 10.
    const int step = std::clamp(static_cast<int>(std::floor(p.x() / cellWidth)), 0, static_cast<int>(waveSteps) - 1);
    const auto level = std::clamp<int64_t>(waveLevelMax - static_cast<int64_t>(std::floor(p.y() / cellHeight)), 0,
                                           waveLevelMax);
    drawn_[static_cast<size_t>(step)] = level;
  }
  stroke_->updateWaveTable(drawn_, waveChannel(vm_));
  update();
}

WaveTableEditor::WaveTableEditor(ProjectViewModel& vm, QWidget* parent) : QWidget(parent), vm_(vm) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  grid_ = new WaveTableGrid(vm);
  preset_ = new PlainButton(new PixelLabel("Preset", labelSize, Palette::textDim),
                            [this] {
                              Instrument sound = vm_.instruments().sound();
                              // sound.wave is untouched, so the preset chosen earlier is the one
                              // that returns.
                              sound.waveTable.reset();
                              vm_.instruments().setSound(sound);
                            });
  preset_->setToolTip("Play the preset again instead of the drawn wave");
  auto* const row = makeRow(this, itemSpacing, {sidePadding, 6, sidePadding, 6});
  row->addWidget(new PixelLabel("Wave", labelSize, Palette::textDim), 0, Qt::AlignVCenter);
  row->addWidget(grid_, 0, Qt::AlignVCenter);
  row->addWidget(preset_, 0, Qt::AlignVCenter);
  addFlexibleSpace(*row);
  refresh();
}

void WaveTableEditor::refresh() {
  setVisible(vm_.selectedChannel().kind == ChannelKind::wave);
  preset_->setVisible(vm_.instruments().sound().waveTable.has_value());
  grid_->update();
}

void WaveTableEditor::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), Palette::background);
}

}  // namespace varkoon
