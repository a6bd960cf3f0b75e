/*
 * Reverses a spin box by negating each step and swapping which limit disables which arrow; both
 * overrides must change together, or an arrow would be disabled while its step is possible.
 */
#include "windows/mixer/ReversedSpinBox.h"

#include <QLayout>

ReversedSpinBox::ReversedSpinBox(QWidget* parent) : QSpinBox(parent) {}

ReversedSpinBox* ReversedSpinBox::replace(QSpinBox* original) {
  if (original == nullptr) return nullptr;
  QWidget* parent = original->parentWidget();
  auto* box = new ReversedSpinBox(parent);
  box->setObjectName(original->objectName());
  // The range goes first because setValue clamps to it: within a new box's default 0 to 99, 250
  // would become 99.
  box->setRange(original->minimum(), original->maximum());
  box->setValue(original->value());
  box->setGeometry(original->geometry());
  box->setFont(original->font());
  box->setToolTip(original->toolTip());
  box->setButtonSymbols(original->buttonSymbols());
  box->setAlignment(original->alignment());
  box->setSizePolicy(original->sizePolicy());
  box->setFocusPolicy(original->focusPolicy());
  if (parent != nullptr && parent->layout() != nullptr) parent->layout()->replaceWidget(original, box);
  QWidget::setTabOrder(original, box);
  // Asked relative to the parent, so a window not yet shown doesn't leave the box hidden.
  box->setVisible(original->isVisibleTo(parent));
  delete original;
  return box;
}

void ReversedSpinBox::stepBy(int steps) { QSpinBox::stepBy(-steps); }

QAbstractSpinBox::StepEnabled ReversedSpinBox::stepEnabled() const {
  StepEnabled enabled = StepNone;
  if (value() > minimum()) enabled |= StepUpEnabled;    // up lowers the number
  if (value() < maximum()) enabled |= StepDownEnabled;  // down raises it
  return enabled;
}
