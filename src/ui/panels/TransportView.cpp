/*
 * Lays out the song's transport controls in one row and keeps them in step with the view model. A
 * click calls a view model operation; the observed change then runs refresh(), which rereads the
 * play, loop, bar and grid state. Step entry has its own observer and refreshStep(), while the
 * zoom goes through the caller's binding. The constructor has to make the parts before it calls
 * either refresh, as both use the pointers unchecked.
 */
#include "ui/panels/TransportView.hpp"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <utility>
#include <vector>

#include "model/Project.hpp"
#include "ui/widgets/StepButton.hpp"
#include "ui/panels/TempoControl.hpp"
#include "ui/panels/TransportStatus.hpp"
#include "ui/widgets/Layout.hpp"
#include "ui/widgets/Observe.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelButton.hpp"
#include "ui/widgets/PixelFrame.hpp"
#include "ui/widgets/PixelIcon.hpp"
#include "ui/widgets/PixelLabel.hpp"
#include "ui/widgets/PixelSegments.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {
namespace {

constexpr int barHeight = 46;
constexpr int itemSpacing = 14;
constexpr int narrowestItemSpacing = 8;
constexpr int sidePadding = 14;
constexpr int pairSpacing = 5;
constexpr int controlSpacing = 6;
constexpr int transportPadding = 10;
constexpr int loopPadding = 8;
constexpr qreal titleSize = 15;
constexpr qreal captionSize = 10;
constexpr qreal glyphPixel = 2;
constexpr QSize dividerSize{1, 22};

// The controls borrow the channel accents, so a palette change carries over to the bar.
// Palette::accent must stay constexpr for these lines to compile.
constexpr QColor yellow = Palette::accent(ChannelKind::pulse1);
constexpr QColor cyan = Palette::accent(ChannelKind::pulse2);
constexpr QColor violet = Palette::accent(ChannelKind::wave);
constexpr QColor coral = Palette::accent(ChannelKind::noise);

PixelLabel* caption(const char* text) { return new PixelLabel(text, captionSize, Palette::textDim); }

void addCentred(QHBoxLayout& row, QWidget* widget) { row.addWidget(widget, 0, Qt::AlignVCenter); }

// Built at run time because the native text depends on the platform: Ctrl+L on Windows, the
// Command sign on macOS, where Qt maps CTRL to Command.
QString loopToolTip() {
  const QString shortcut = QKeySequence(Qt::CTRL | Qt::Key_L).toString(QKeySequence::NativeText);
  return QStringLiteral("Loop the pattern (%1)").arg(shortcut);
}

}  // namespace

TransportView::TransportView(ProjectViewModel& vm, Binding<double> zoom, QWidget* parent)
    : QWidget(parent), vm_(vm), zoom_(std::move(zoom)) {
  setFixedHeight(barHeight);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  tempo_ = new TempoControl(vm_);
  // Kept as a member because resizeEvent() changes its spacing.
  row_ = makeRow(this, itemSpacing, {sidePadding, 0, sidePadding, 0});
  auto* const row = row_;
  addCentred(*row, new PixelLabel("Varkoon", titleSize, yellow));
  row->addLayout(transportButtons());
  addCentred(*row, makeDivider(dividerSize));
  addCentred(*row, tempo_);
  addCentred(*row, makeDivider(dividerSize));
  addCentred(*row, makeLoopButton());
  addCentred(*row, makeDivider(dividerSize));
  row->addLayout(barsControl());
  addCentred(*row, makeDivider(dividerSize));
  row->addLayout(gridControl());
  addCentred(*row, stepControl());
  status_ = new TransportStatus(vm_);
  // The stretch of 1 gives the spare width to the status line, which pushes the zoom control to
  // the right end.
  row->addWidget(status_, 1);
  row->addLayout(zoomControl());
  // Called directly so that the bar starts out with the present state instead of waiting for a
  // change.
  refresh();
  observe(*this, {&vm_.changed().project, &vm_.changed().isPlaying}, [this] { refresh(); });
  observe(*this, {&vm_.liveInput().changed().stepEntry, &vm_.liveInput().steps().changed().length},
          [this] { refreshStep(); });
  refreshStep();
}

// The bar's natural width is a little over the window's minimum with this
// face; below it the gaps between the groups close up, down to a limit,
// rather than the controls at the right end being clipped.
void TransportView::resizeEvent(QResizeEvent* event) {
  // Back to full spacing before measuring. With the gaps still narrowed from an earlier resize,
  // sizeHint() would give too small a width, and the deficit would come out too low.
  row_->setSpacing(itemSpacing);
  const int deficit = row_->sizeHint().width() - event->size().width();
  const int gaps = row_->count() - 1;
  // Each gap's share is rounded up, as rounding down would leave some pixels over. With 12 gaps
  // and a deficit of 30 it is (30 + 11) / 12 = 3, so the spacing becomes 11. A deficit of 100 asks
  // for 9 a gap, and the limit of 8 holds.
  if (deficit > 0 && gaps > 0)
    row_->setSpacing(std::max(narrowestItemSpacing, itemSpacing - (deficit + gaps - 1) / gaps));
  QWidget::resizeEvent(event);
}

QHBoxLayout* TransportView::transportButtons() {
  playIcon_ = new PixelIcon(PixelGlyph::play, glyphPixel, Palette::text);
  play_ = new PixelButton(false, yellow, transportPadding, [this] { vm_.play(); }, playIcon_);
  // Text only: no shortcut is bound here, so the tooltip has to be changed by hand if the key
  // changes.
  play_->setToolTip("Play (Space)");
  stop_ = new PixelButton(false, Palette::text, transportPadding, [this] { vm_.stop(); },
                          new PixelIcon(PixelGlyph::stop, glyphPixel, Palette::text));
  stop_->setToolTip("Stop (Space)");
  auto* const buttons = makeRow(nullptr, pairSpacing);
  addCentred(*buttons, play_);
  addCentred(*buttons, stop_);
  return buttons;
}

PixelButton* TransportView::makeLoopButton() {
  // The button takes a single content widget, so the icon and the label share a plain one. Both
  // are kept as members because refresh() recolours them.
  auto* const content = new QWidget;
  auto* const row = makeRow(content, pairSpacing);
  loopIcon_ = new PixelIcon(PixelGlyph::loop, glyphPixel, Palette::textDim);
  loopLabel_ = new PixelLabel("Loop", captionSize, Palette::textDim);
  addCentred(*row, loopIcon_);
  addCentred(*row, loopLabel_);
  loop_ = new PixelButton(false, violet, loopPadding, [this] { vm_.toggleLoop(); }, content);
  loop_->setToolTip(loopToolTip());
  return loop_;
}

QHBoxLayout* TransportView::barsControl() {
  const std::vector<int64_t> options(Project::barOptions.begin(), Project::barOptions.end());
  // The getter asks for the project at each call instead of keeping a reference into it, so it
  // stays right if the view model puts another project in its place.
  bars_ = new PixelSegments<int64_t>(
      options, [](const int64_t& bars) { return QString::number(bars); },
      {[this] { return vm_.project().bars; }, [this](const int64_t& bars) { vm_.setBars(bars); }}, cyan);
  auto* const control = makeRow(nullptr, controlSpacing);
  addCentred(*control, caption("Bars"));
  addCentred(*control, bars_);
  return control;
}

QHBoxLayout* TransportView::gridControl() {
  const std::vector<GridDivision> options(grid_division::allCases.begin(), grid_division::allCases.end());
  grid_ = new PixelSegments<GridDivision>(
      options, [](const GridDivision& grid) { return QString::fromLatin1(grid_division::label(grid)); },
      {[this] { return vm_.project().grid; }, [this](const GridDivision& grid) { vm_.setGrid(grid); }}, coral);
  auto* const control = makeRow(nullptr, controlSpacing);
  addCentred(*control, caption("Grid"));
  addCentred(*control, grid_);
  return control;
}

// Shown only in step entry, beside the grid the cursor moves on.
QWidget* TransportView::stepControl() {
  const std::vector<StepLength> options(step_length::allCases.begin(), step_length::allCases.end());
  // The lambdas capture the object this refers to, not the local name, so they stay valid after
  // the function returns for as long as that StepEntry lives.
  StepEntry& steps = vm_.liveInput().steps();
  stepLength_ = new PixelSegments<StepLength>(
      options, [](const StepLength& length) { return QString::fromLatin1(step_length::label(length)); },
      {[&steps] { return steps.length(); }, [&steps](const StepLength& length) { steps.setLength(length); }}, coral);
  stepLength_->setToolTip("Step entry: how far each note moves the cursor");
  // A widget, not a bare layout like its neighbours, because refreshStep() hides the divider,
  // caption and picker together and a layout has no setVisible().
  auto* const control = new QWidget;
  auto* const row = makeRow(control, controlSpacing);
  addCentred(*row, makeDivider(dividerSize));
  addCentred(*row, caption("Step"));
  addCentred(*row, stepLength_);
  stepControl_ = control;
  return control;
}

void TransportView::refreshStep() {
  // A hidden widget takes no room in a Qt layout, so the bar closes up outside step entry.
  stepControl_->setVisible(vm_.liveInput().stepEntry());
  stepLength_->refresh();
}

QHBoxLayout* TransportView::zoomControl() {
  // The buttons go through the public zoomOut() and zoomIn(), so they share the limits with
  // outside callers.
  zoomOut_ = makeStepButton(PixelGlyph::minus, [this] { zoomOut(); });
  zoomIn_ = makeStepButton(PixelGlyph::plus, [this] { zoomIn(); });
  auto* const control = makeRow(nullptr, pairSpacing);
  addCentred(*control, caption("Zoom"));
  addCentred(*control, zoomOut_);
  addCentred(*control, zoomIn_);
  return control;
}

void TransportView::commitTempo() { tempo_->commitTempo(); }

// Starts from the binding's present value, which may have been changed elsewhere. From 0.75 the
// step is cut short at 0.6, and the next step up then gives 0.85, not 0.75.
void TransportView::zoomOut() { zoom_.set(std::max(zoom_.get() - zoomStep, minZoom)); }

void TransportView::zoomIn() { zoom_.set(std::min(zoom_.get() + zoomStep, maxZoom)); }

void TransportView::refresh() {
  const bool playing = vm_.isPlaying();
  play_->setActive(playing);
  // The icon is a separate widget, so its colour is switched here along with the button's state.
  playIcon_->setColor(playing ? Palette::background : Palette::text);
  const bool looping = vm_.project().loop;
  loop_->setActive(looping);
  const QColor loopColour = looping ? Palette::background : Palette::textDim;
  loopIcon_->setColor(loopColour);
  loopLabel_->setColor(loopColour);
  // The pickers reread their bindings, which is how a bar count or grid changed elsewhere reaches
  // them.
  bars_->refresh();
  grid_->refresh();
}

void TransportView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), Palette::panel);
}

}  // namespace varkoon
