// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "windows/scan/MultiSelectionKeys.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QKeyEvent>

// Filters one view's key presses: a true return consumes the key after handling it here, while
// false leaves it to the view's own handling.
MultiSelectionKeys::MultiSelectionKeys(QAbstractItemView* view) : QObject(view), view_(view) {}

void MultiSelectionKeys::install(QAbstractItemView* view) { view->installEventFilter(new MultiSelectionKeys(view)); }

bool MultiSelectionKeys::eventFilter(QObject* watched, QEvent* event) {
  if (watched != view_ || event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<const QKeyEvent*>(event);
  // Shift is not tested, so capitals still reach the search.
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  QItemSelectionModel* selection = view_->selectionModel();
  if (selection == nullptr) return false;
  // Tested before the text check because a space is printable too and would otherwise be searched
  // for.
  if (key->key() == Qt::Key_Space) {
    const QModelIndex current = view_->currentIndex();
    if (current.isValid()) selection->select(current, QItemSelectionModel::Toggle);
    return true;
  }
  const QString text = key->text();
  if (text.isEmpty() || !text.at(0).isPrint()) return false;
  const QItemSelection kept = selection->selection();
  view_->keyboardSearch(text);  // moves the current row, and toggles it on the way
  // ClearAndSelect replaces the whole selection with the copy taken before the search, undoing its
  // toggle.
  selection->select(kept, QItemSelectionModel::ClearAndSelect);
  return true;
}
