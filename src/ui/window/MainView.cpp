/*
 * Builds the editor's panels in one column and connects them to the view model and to each other.
 * Zoom has one home, zoom_: the transport bar and the piano roll ask for changes through
 * callbacks, and setZoom hands the result to the parts that draw with it. Observers keep the hint,
 * the effects line and the title current. What depends on the enclosing window, namely title,
 * waiting alert and first focus, is done in showEvent.
 */
#include "ui/window/MainView.hpp"

#include <QGridLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/panels/ChannelBarView.hpp"
#include "ui/panels/NoteEffectsLine.hpp"
#include "ui/panels/TransportView.hpp"
#include "ui/window/AlertPresenter.hpp"
#include "ui/pianoroll/BarRuler.hpp"
#include "ui/pianoroll/EmptySongHint.hpp"
#include "ui/pianoroll/KeyboardOctave.hpp"
#include "ui/pianoroll/PianoRollCanvas.hpp"
#include "ui/pianoroll/PianoRollView.hpp"
#include "ui/pianoroll/VelocityLane.hpp"
#include "ui/song/SequencerStrip.hpp"
#include "ui/widgets/Layout.hpp"
#include "ui/widgets/Observe.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelFrame.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {
namespace {

constexpr QSize hairline{0, 1};

}  // namespace

MainView::MainView(ProjectViewModel& vm, QWidget* parent) : QWidget(parent), vm_(vm) {
  setMinimumSize(minimumWidth, minimumHeight);
  // The bar receives a getter and a setter for the zoom, so it can read the current value without
  // being told of a change.
  transport_ = new TransportView(vm, {[this] { return zoom_; }, [this](const double& zoom) { setZoom(zoom); }});
  channelBar_ = new ChannelBarView(vm);
  strip_ = new SequencerStrip(vm, zoom_);
  auto* stack = makeColumn(this, 0);
  stack->addWidget(transport_);
  stack->addWidget(makeDivider(hairline));
  // Built before its turn in the column, because this call sets pianoRoll_, which the ruler above
  // it and the velocity lane below it dereference.
  QWidget* workspace = makeWorkspace();
  ruler_ = new BarRuler(vm, *pianoRoll_);
  octave_ = new KeyboardOctave(vm, ruler_);  // over the corner above the keys
  // The octave is a child of the ruler outside any layout, so its place and size are set by hand.
  octave_->setGeometry(0, 0, static_cast<int>(PianoRollGeometry::keyWidth), BarRuler::rulerHeight);
  stack->addWidget(ruler_);
  // The stretch of 1 gives the workspace the spare height.
  stack->addWidget(workspace, 1);
  stack->addWidget(makeDivider(hairline));
  velocityLane_ = new VelocityLane(vm, *pianoRoll_);
  stack->addWidget(velocityLane_);
  noteEffectsLine_ = new NoteEffectsLine(vm);
  stack->addWidget(noteEffectsLine_);
  stack->addWidget(makeDivider(hairline));
  stack->addWidget(strip_);
  stack->addWidget(makeDivider(hairline));
  stack->addWidget(channelBar_);
  alert_ = new AlertPresenter(vm, *this);

  // The hint depends on the notes and on the selected cell, which is a slot and a channel, hence
  // these three signals.
  observe(*this, {&vm.changed().notes, &vm.changed().selectedChannelIndex, &vm.songEditor().changed().selectedSlot},
          [this] { refreshHint(); });
  observe(*noteEffectsLine_,
          {&vm.changed().notes, &vm.changed().project, &vm.changed().selection, &vm.changed().selectedChannelIndex,
           &vm.songEditor().changed().selectedSlot},
          [this] { noteEffectsLine_->refresh(); });
  observe(*this, {&vm.changed().fileURL, &vm.changed().hasUnsavedChanges}, [this] { refreshTitle(); });
  // Only the hint gets its first state here; the title waits for showEvent, as the view may not be
  // in its window yet.
  refreshHint();
}

// The piano roll fills the workspace; the hint floats at its centre.
QWidget* MainView::makeWorkspace() {
  auto* workspace = new QWidget;
  pianoRoll_ = new PianoRollView(vm_, zoom_);
  pianoRoll_->onZoomWanted([this](double zoom) { setZoom(zoom); });
  hint_ = new EmptySongHint;
  auto* layers = new QGridLayout(workspace);
  layers->setContentsMargins(0, 0, 0, 0);
  layers->setSpacing(0);
  layers->addWidget(pianoRoll_, 0, 0);
  // Sharing cell 0, 0 with the roll makes the two overlap, and the alignment keeps the hint at its
  // own size instead of filling the cell.
  layers->addWidget(hint_, 0, 0, Qt::AlignCenter);
  hint_->raise();
  return workspace;
}

void MainView::setZoom(double zoom) {
  zoom_ = zoom;
  pianoRoll_->setZoom(zoom);
  strip_->setZoom(zoom);
  // The ruler is handed no zoom; it was built on the roll and only needs a repaint.
  ruler_->update();
}

QString MainView::title() const {
  const QString name = QString::fromStdString(vm_.documentName());
  return vm_.hasUnsavedChanges() ? name + QStringLiteral(" \u2022") : name;
}

// window() is the view itself while it has no parent, and the enclosing top-level window
// afterwards.
void MainView::refreshTitle() { window()->setWindowTitle(title()); }

// An empty song, or an empty cell of a song that has notes elsewhere.
void MainView::refreshHint() {
  const bool songHasNotes = vm_.project().hasNotes();
  const Cell cell = vm_.selectedCell();
  // In a song with notes, selecting a cell without a pattern gives true and the hint's empty-cell
  // form. A song with no notes gives false here, yet the hint is still shown.
  const bool emptyCell = songHasNotes && !vm_.project().cellPattern(cell.slot, cell.channel);
  hint_->setEmptyCell(emptyCell);
  hint_->setVisible(!songHasNotes || emptyCell);
}

void MainView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), Palette::background);
}

// The window may have been given this content after it was built.
// The roll holds the keyboard at the start, not the first control Tab
// reaches: a focused button would take Space from Play.
void MainView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  refreshTitle();
  // A message that came while the view was hidden was held back; the view already counts as
  // visible at this point.
  alert_->refresh();
  // Showing the window again keeps a focus it already has.
  if (!window()->focusWidget()) pianoRoll_->canvas()->setFocus(Qt::OtherFocusReason);
}

}  // namespace varkoon
