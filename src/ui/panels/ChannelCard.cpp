/*
 * Shows one channel and turns clicks into view model calls. The constructor builds the parts
 * without their final texts and colours, and refresh() fills them in from the channel at the
 * card's index. Volume and mute changes go straight to the view model; the card keeps no copy of
 * the channel, only what it last showed of selection and mute, to skip needless work. Background,
 * accent bar and border are painted here, the rest by child widgets.
 */
#include "ui/panels/ChannelCard.hpp"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "model/Channel.hpp"
#include "ui/widgets/PlainButton.hpp"
#include "ui/widgets/Layout.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelBorder.hpp"
#include "ui/widgets/PixelFrame.hpp"
#include "ui/widgets/PixelIcon.hpp"
#include "ui/widgets/PixelLabel.hpp"
#include "ui/widgets/VolumeBar.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {
namespace {

constexpr int volumeSteps = static_cast<int>(Channel::volumeMax);
constexpr int rowSpacing = 7;
constexpr QMargins cardPadding{12, 9, 12, 9};
constexpr int headerSpacing = 6;
constexpr int minimumHeaderGap = 4;
constexpr int squareSize = 8;
constexpr qreal mutedSquareOpacity = 0.3;
constexpr qreal nameSize = 11;
constexpr qreal footerSize = 9;
constexpr int mutePadding = 4;
constexpr qreal glyphPixel = 2;
constexpr int topBarHeight = 2;
constexpr qreal selectedBorderOpacity = 0.6;
constexpr QColor coral = Palette::accent(ChannelKind::noise);

// The cast makes the argument match %lld on platforms where int64_t is a long.
QString volumeText(int64_t volume) {
  return QString::asprintf("%lld / %d", static_cast<long long>(volume), volumeSteps);
}

}  // namespace

ChannelCard::ChannelCard(ProjectViewModel& vm, size_t index, QWidget* parent)
    : QWidget(parent), vm_(vm), index_(index) {
  // With an ignored width hint, the layout's stretch and the minimum width set below decide how
  // wide the card is.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  volume_ = new VolumeBar(0, Palette::line, [this](int level) { vm_.setVolume(level, index_); }, volumeSteps);
  auto* const column = makeColumn(this, rowSpacing, cardPadding);
  column->addLayout(header());
  column->addWidget(volume_);
  column->addLayout(footer());
  // Must come after header() and footer(), which create the parts it updates, and before the
  // minimum width is measured, so that the labels already hold their texts.
  refresh();
  // Equal shares of the row, but never so narrow that the parts overlap.
  setMinimumWidth(column->minimumSize().width());
}

QLayout* ChannelCard::header() {
  square_ = new PixelFrame(Palette::line);
  square_->setFixedSize(squareSize, squareSize);
  name_ = new PixelLabel({}, nameSize, Palette::textDim);
  mute_ = makeMuteToggle();
  auto* const row = makeRow(nullptr, headerSpacing);
  row->addWidget(square_, 0, Qt::AlignVCenter);
  row->addWidget(name_, 0, Qt::AlignVCenter);
  addFlexibleSpace(*row, minimumHeaderGap);
  row->addWidget(mute_, 0, Qt::AlignVCenter);
  return row;
}

QLayout* ChannelCard::footer() {
  volumeText_ = new PixelLabel({}, footerSize, Palette::textDim);
  auto* const row = makeRow(nullptr, 0);
  row->addWidget(new PixelLabel("Vol", footerSize, Palette::textDim), 0, Qt::AlignVCenter);
  addFlexibleSpace(*row);
  row->addWidget(volumeText_, 0, Qt::AlignVCenter);
  return row;
}

// The button wraps a frame that wraps the icon; refreshMute() later recolours the frame and swaps
// the glyph without replacing the button.
PlainButton* ChannelCard::makeMuteToggle() {
  muteIcon_ = new PixelIcon(PixelGlyph::speaker, glyphPixel, Palette::textDim);
  muteFrame_ = new PixelFrame(Palette::well);
  makeRow(muteFrame_, 0, {mutePadding, mutePadding, mutePadding, mutePadding})->addWidget(muteIcon_);
  muteFrame_->setBorder(Palette::line, 1);
  return new PlainButton(muteFrame_, [this] { vm_.toggleMute(index_); });
}

// Looked up afresh on each use, so no reference is held across project changes; at() throws if the
// index is past the last channel.
const Channel& ChannelCard::channel() const {
  return vm_.project().channels.at(index_);
}

bool ChannelCard::isSelected() const { return vm_.selectedChannelIndex() == index_; }

// Muting dims the square to 30 % and turns the volume bar to the line colour, while the number
// keeps showing the stored volume.
void ChannelCard::refresh() {
  const Channel& channel = this->channel();
  const QColor accent = Palette::accent(channel.kind);
  square_->setFill(channel.muted ? Palette::withOpacity(accent, mutedSquareOpacity) : accent);
  name_->setText(QString::fromLatin1(channel_kind::label(channel.kind)));
  name_->setColor(isSelected() ? Palette::text : Palette::textDim);
  refreshMute(channel.muted);
  volume_->setValue(static_cast<int>(channel.volume));
  volume_->setAccent(channel.muted ? Palette::line : accent);
  volumeText_->setText(volumeText(channel.volume));
  // The optional starts empty and so differs from both true and false: the first refresh always
  // gets past this test. Later ones repaint the card itself only when the selection has changed.
  if (shownSelected_ == isSelected()) return;
  shownSelected_ = isSelected();
  update();
}

void ChannelCard::refreshMute(bool muted) {
  // Empty before the first call, so an unmuted channel also gets its glyph, colours and tooltip
  // set once.
  if (shownMuted_ == muted) return;
  shownMuted_ = muted;
  muteIcon_->setGlyph(muted ? Glyph(PixelGlyph::mute) : Glyph(PixelGlyph::speaker));
  muteIcon_->setColor(muted ? coral : Palette::textDim);
  muteFrame_->setBorder(muted ? coral : Palette::line, 1);
  mute_->setToolTip(muted ? "Unmute" : "Mute");
}

void ChannelCard::paintEvent(QPaintEvent*) {
  const bool selected = isSelected();
  const QColor accent = Palette::accent(channel().kind);
  QPainter painter(this);
  painter.fillRect(rect(), selected ? Palette::background : Palette::panel);
  if (selected) painter.fillRect(QRect(0, 0, width(), topBarHeight), accent);
  // Drawn last, so the border lies over the ends and top edge of the accent bar.
  paintPixelBorder(painter, rect(), selected ? Palette::withOpacity(accent, selectedBorderOpacity) : Palette::line,
                   1);
}

void ChannelCard::mousePressEvent(QMouseEvent* event) {
  // An ignored event goes on to the parent widget, so other buttons do nothing here.
  if (event->button() != Qt::LeftButton) return event->ignore();
  pressed_ = true;
}

// A click needs both press and release on the card: dragging off before letting go clears pressed_
// but selects nothing.
void ChannelCard::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return event->ignore();
  // Cleared before the selection changes, since that call may lead back into refresh() through
  // observers.
  pressed_ = false;
  if (QRectF(rect()).contains(event->position())) vm_.setSelectedChannelIndex(index_);
}

}  // namespace varkoon
