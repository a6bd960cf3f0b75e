// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#include "windows/deck/DeckWaveformBar.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "windows/deck/DeckFocusFrame.h"

namespace {

// Paints a song's waveform in the position bar's groove and falls back to DeckFaderBar while there
// is no usable analysis. setAnalysis drops the cached pictures; paintEvent rebuilds them when
// overviewRect() has changed, then joins the played and the unplayed picture at the thumb's
// centre. paintedThumb_ and paintedX_ link painting to value changes: sliderChange repaints the
// difference from them, and -1 in paintedX_ hands a change to the base class until the next paint.
struct WaveColours {
  QColor peak, rms;
};
const QColor kBackground(0, 0, 0);
const WaveColours kToPlay = {QColor(0, 110, 170), QColor(90, 200, 255)};
const WaveColours kPlayed = {QColor(75, 75, 75), QColor(150, 150, 150)};
const QColor kBeat(230, 200, 40);
const QColor kCue(255, 40, 40);
const QColor kThumb(255, 255, 255);

// The overview of `analysis` painted at `size` in `colours`, beat marks included.
QPixmap paintOverview(const WaveformOverview& overview, QSize size, const WaveColours& colours) {
  QPixmap picture(size);
  picture.fill(kBackground);
  QPainter painter(&picture);
  const int h = size.height();
  const double half = h / 2.0;
  const auto bar = [&](int x, int level, const QColor& colour) {
    // A level above 0 shows at least one pixel each way from the middle, and 0 shows none. With
    // half at 20, level 128 reaches 10 pixels, while level 1 rounds to 0 and is raised to 1.
    const int reach = std::max(level > 0 ? 1 : 0, static_cast<int>(level / 255.0 * half + 0.5));
    if (reach > 0) painter.fillRect(QRectF(x, half - reach, 1, 2.0 * reach), colour);
  };
  const auto& columns = overview.columns();
  for (int x = 0; x < static_cast<int>(columns.size()); ++x) {
    bar(x, columns[static_cast<std::size_t>(x)].peak, colours.peak);
    // Painted after the peak, so the RMS bar lies on top and the peak shows where it reaches
    // further.
    bar(x, columns[static_cast<std::size_t>(x)].rms, colours.rms);
  }
  const int tick = std::max(2, h / 5);
  for (int x : overview.beatColumns()) {
    painter.fillRect(x, 0, 1, tick, kBeat);
    painter.fillRect(x, h - tick, 1, tick, kBeat);
  }
  return picture;
}

}  // namespace

DeckWaveformBar::DeckWaveformBar(QWidget* parent) : DeckFaderBar(Qt::Horizontal, parent, Face::Plain) {}

void DeckWaveformBar::setAnalysis(const std::optional<SongAnalysis>& analysis) {
  const bool usable = analysis && analysis->analysable && !analysis->waveform.empty() && analysis->durationS > 0;
  // Plain before and plain after: nothing shown changes, so no repaint is asked for.
  if (!usable && !analysis_) return;
  analysis_ = usable ? analysis : std::nullopt;
  // Without this reset a new song at the same size would match pictured_ and keep the previous
  // song's pictures.
  pictured_ = QRect();  // painted again at the next paint
  paintedX_ = -1;
  update();
}

void DeckWaveformBar::setCuePosition(std::optional<int> position) {
  if (position == cue_) return;
  const std::optional<int> old = std::exchange(cue_, position);
  // No mark is drawn without a waveform, but cue_ is already stored and appears once an analysis
  // arrives.
  if (!analysis_) return;
  QRegion dirty;
  if (old) dirty += columnRect(xOf(*old));
  if (cue_) dirty += columnRect(xOf(*cue_));
  update(dirty);
}

QRect DeckWaveformBar::grooveRect() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, this);
}

QRect DeckWaveformBar::thumbRect() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

// The groove less half a thumb at each end: the thumb's centre travels exactly this span.
QRect DeckWaveformBar::overviewRect() const {
  if (!analysis_) return {};
  const QRect groove = grooveRect();
  const int half = thumbRect().width() / 2;
  // A groove 300 wide with a thumb of 30 gives an overview 270 wide, starting 15 pixels in.
  return groove.adjusted(half, 0, -half, 0);
}

int DeckWaveformBar::xOf(int position) const {
  const QRect r = overviewRect();
  if (r.width() <= 0) return r.left();
  // The position is measured against maximum() alone, so the bar's range is taken to start at 0.
  return r.left() + WaveformOverview::columnOf(position, maximum(), r.width());
}

QRect DeckWaveformBar::columnRect(int x) const {
  const QRect groove = grooveRect();
  return {x - 1, groove.top(), 3, groove.height()};
}

void DeckWaveformBar::paintPictures() {
  const QRect r = overviewRect();
  // Recorded before the size check, so a groove without room is not tried again at each paint; the
  // null pictures then tell paintEvent to skip them.
  pictured_ = r;
  if (r.width() <= 0 || r.height() <= 0) {
    played_ = toPlay_ = QPixmap();
    return;
  }
  const WaveformOverview overview(*analysis_, r.width());
  toPlay_ = paintOverview(overview, r.size(), kToPlay);
  played_ = paintOverview(overview, r.size(), kPlayed);
}

void DeckWaveformBar::paintEvent(QPaintEvent* event) {
  if (!analysis_) {
    DeckFaderBar::paintEvent(event);
    return;
  }
  const QRect r = overviewRect();
  if (r != pictured_) paintPictures();
  QPainter painter(this);
  QStyleOptionSlider option;
  initStyleOption(&option);
  // The style's arrows (and whatever it draws around them); the groove is the overview's.
  option.subControls = QStyle::SC_ScrollBarAddLine | QStyle::SC_ScrollBarSubLine;
  style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
  const QRect groove = grooveRect();
  const QRect thumb = thumbRect();
  const int x = thumb.center().x();
  const QRect dirty = event->rect();
  painter.fillRect(groove & dirty, kBackground);
  if (!played_.isNull()) {
    // The played part ends at x - 1 and the other starts at x, so they meet without overlap: an
    // overview over columns 15 to 284 with x at 100 splits into 15 to 99 and 100 to 284. The
    // clamps keep both inside the overview, and the translation turns bar coordinates into picture
    // coordinates.
    const QRect playedPart = QRect(QPoint(r.left(), r.top()), QPoint(std::min(x - 1, r.right()), r.bottom())) & dirty;
    const QRect toPlayPart = QRect(QPoint(std::max(x, r.left()), r.top()), r.bottomRight()) & dirty;
    if (!playedPart.isEmpty()) painter.drawPixmap(playedPart, played_, playedPart.translated(-r.topLeft()));
    if (!toPlayPart.isEmpty()) painter.drawPixmap(toPlayPart, toPlay_, toPlayPart.translated(-r.topLeft()));
  }
  if (cue_) painter.fillRect(xOf(*cue_), groove.top(), 1, groove.height(), kCue);
  paintThumb(painter, thumb);
  if (hasFocus()) paintDeckFocusFrame(painter, rect(), palette().color(QPalette::Highlight));
  paintedThumb_ = thumb;
  paintedX_ = x;
}

void DeckWaveformBar::paintThumb(QPainter& painter, const QRect& thumb) const {
  if (thumb.width() < 3 || thumb.height() < 3) return;
  painter.setPen(isEnabled() ? kThumb : QColor(150, 150, 150));
  painter.setBrush(Qt::NoBrush);
  // With a one-pixel pen drawRect reaches one pixel past the rectangle's right and bottom, so the
  // size is reduced to keep the outline within the area sliderChange repaints.
  painter.drawRect(thumb.adjusted(0, 0, -1, -1));
  painter.fillRect(thumb.center().x(), thumb.top(), 1, thumb.height(), painter.pen().color());
}

// With a waveform a new value repaints what it moved (see the header); everything else,
// and the plain bar, as DeckFaderBar does.
void DeckWaveformBar::sliderChange(SliderChange change) {
  if (change != SliderValueChange || !analysis_ || paintedX_ < 0) {
    DeckFaderBar::sliderChange(change);
    return;
  }
  const QRect thumb = thumbRect();
  const int x = thumb.center().x();
  if (thumb == paintedThumb_ && x == paintedX_) return;
  QRegion dirty(paintedThumb_);
  dirty += thumb;
  // The columns passed over switch between the two pictures, with one more repainted on each side:
  // from 100 to 104 this covers 99 to 105.
  dirty += QRect(std::min(x, paintedX_) - 1, thumb.top(), std::abs(x - paintedX_) + 3, thumb.height());
  paintedThumb_ = thumb;  // asked for: a second change before the paint adds to it
  paintedX_ = x;
  update(dirty);
}

void DeckWaveformBar::resizeEvent(QResizeEvent* event) {
  DeckFaderBar::resizeEvent(event);
  // The recorded thumb belongs to the old size, so value changes go through DeckFaderBar until a
  // paint records a new one.
  paintedX_ = -1;
}
