// An up-down control whose up arrow lowers the number and whose down arrow raises it,
// as the mixer's play-start and fade-time controls have it (their lower bound is the
// larger number). Keys Up/Down, Page Up/Down and the wheel follow the arrows.
//
// Threads: UI thread only. Ownership: Qt parent/child.
#pragma once

#include <QSpinBox>

class ReversedSpinBox : public QSpinBox {
  Q_OBJECT

 public:
  explicit ReversedSpinBox(QWidget* parent = nullptr);

  // Puts a ReversedSpinBox in the place of `original` (same parent, geometry, layout
  // slot, name, range, value, font, tooltip, tab order) and deletes `original`.
  // Returns the new box; nullptr when original is nullptr.
  static ReversedSpinBox* replace(QSpinBox* original);

  void stepBy(int steps) override;

 protected:
  StepEnabled stepEnabled() const override;
};
