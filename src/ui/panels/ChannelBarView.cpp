/*
 * Stacks the channel cards and the selected channel's sound lines in one column and keeps them in
 * step with the view model. The constructor builds the widgets once; after that, a change of
 * project, selection or instruments runs one refresh that passes through the cards and lines. The
 * lines themselves read the view model.
 */
#include "ui/panels/ChannelBarView.hpp"

#include <QBoxLayout>
#include <QGridLayout>
#include <QPaintEvent>
#include <QPainter>
#include <initializer_list>

#include "ui/panels/ChannelCard.hpp"
#include "ui/panels/DrumLine.hpp"
#include "ui/panels/EnvelopeLine.hpp"
#include "ui/panels/InstrumentsLine.hpp"
#include "ui/panels/TimbreLine.hpp"
#include "ui/panels/WaveTableEditor.hpp"
#include "ui/widgets/Layout.hpp"
#include "ui/widgets/Observe.hpp"
#include "ui/widgets/Palette.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {
namespace {
constexpr int cardSpacing = 1;
}  // namespace

ChannelBarView::ChannelBarView(ProjectViewModel& vm, QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* const cards = makeRow(nullptr, cardSpacing);
  // Read once, so there is one card for each channel the project has at construction.
  const size_t channelCount = vm.project().channels.size();
  for (size_t index = 0; index < channelCount; ++index) {
    cards_.push_back(new ChannelCard(vm, index));
    // The equal stretch shares the width evenly, as the cards ignore their own width hints.
    cards->addWidget(cards_.back(), 1);
  }
  sounds_ = new InstrumentsLine(vm);
  inspector_ = new TimbreLine(vm);
  envelope_ = new EnvelopeLine(vm);
  wave_ = new WaveTableEditor(vm);
  drum_ = new DrumLine(vm);
  // Hidden lines keep their room, so the cards and the roll above stay put
  // whichever channel is selected.
  for (QWidget* const line : std::initializer_list<QWidget*>{envelope_, wave_, drum_}) {
    // sizePolicy() returns a copy, so the changed policy has to be set back on the line.
    QSizePolicy policy = line->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    line->setSizePolicy(policy);
  }
  auto* const column = makeColumn(this, 0);
  column->addLayout(cards);
  column->addWidget(sounds_);
  column->addWidget(inspector_);
  column->addWidget(envelope_);
  // The drum line takes the wave editor's room, as no channel shows both.
  auto* const sound = new QGridLayout;
  sound->setContentsMargins(0, 0, 0, 0);
  // Both editors sit in the same grid cell, which is as tall as the taller of them.
  sound->addWidget(wave_, 0, 0, Qt::AlignTop);
  sound->addWidget(drum_, 0, 0, Qt::AlignTop);
  column->addLayout(sound);
  observe(*this, {&vm.changed().project, &vm.changed().selectedChannelIndex, &vm.instruments().changed()},
          [this] { refresh(); });
}

void ChannelBarView::refresh() {
  for (ChannelCard* const card : cards_) card->refresh();
  sounds_->rebuild();
  inspector_->refresh();
  envelope_->refresh();
  wave_->refresh();
  drum_->refresh();
}

// The panel colour shows through the gaps between the cards and in the room kept for hidden lines.
void ChannelBarView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), Palette::panel);
}

}  // namespace varkoon
