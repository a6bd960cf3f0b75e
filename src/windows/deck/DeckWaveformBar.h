// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#pragma once
// DeckWaveformBar: the deck's position bar, with the song's waveform overview drawn in its
// groove once the song's analysis has a waveform. It is the position bar in every other
// respect: the same scroll bar of the current style (size, arrows, hit areas, actions,
// keys, the thumb's place), so seeking by click, drag and keys works as without it.
//
// What it shows with a waveform (WaveformOverview):
//  1. The overview spans the groove's stretch that the thumb's centre travels, so the
//     thumb's centre line is the position: left of it the played part (grey), right of it
//     the part still to play (blue); peaks dark, RMS bright.
//  2. Beat marks: short ticks at the top and bottom edge, thinned to a few pixels apart.
//  3. The cue point: a red line across the groove.
//  4. The thumb: an outline with its centre line, so the waveform shows through.
// Without a waveform it is DeckFaderBar's plain position bar, pixel for pixel.
//
// Repaints: the overview is painted once per size and song into two pictures (played and
// to play, marks included). A new value repaints only what it changed: nothing when the
// thumb stayed on its pixels, else the thumb's old and new rectangles and the columns
// between the old and the new position. A new cue point repaints its old and new column.
//
// Threads: UI thread only. Ownership: owned by its parent widget; the overview is a copy.
#include <QPixmap>
#include <QRect>
#include <optional>

#include "analysis/SongAnalysis.h"
#include "deck/WaveformOverview.h"
#include "windows/deck/DeckFaderBar.h"

class DeckWaveformBar : public DeckFaderBar {
  Q_OBJECT

 public:
  explicit DeckWaveformBar(QWidget* parent);

  // The loaded song's analysis (none, or one without a waveform: the plain bar).
  void setAnalysis(const std::optional<SongAnalysis>& analysis);
  bool showsWaveform() const { return analysis_.has_value(); }
  // The cue point in the bar's units (centiseconds); none: no mark.
  void setCuePosition(std::optional<int> position);
  std::optional<int> cuePosition() const { return cue_; }

  // Where the overview lies in the bar (empty without a waveform), and the pixel column
  // (in the bar's coordinates) of a position of the bar.
  QRect overviewRect() const;
  int xOf(int position) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void sliderChange(SliderChange change) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QRect grooveRect() const;
  QRect thumbRect() const;
  void paintPictures();                   // the two pictures at the overview's size
  void paintThumb(QPainter& painter, const QRect& thumb) const;
  QRect columnRect(int x) const;          // one column of the overview, full height

  std::optional<SongAnalysis> analysis_;  // only with a waveform
  std::optional<int> cue_;
  QPixmap played_;
  QPixmap toPlay_;
  QRect pictured_;                        // the overview's rectangle the pictures were made for
  QRect paintedThumb_;                    // the thumb and position of the last value shown
  int paintedX_ = -1;
};
