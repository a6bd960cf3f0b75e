// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// Keyboard selection in a list whose rows are each selected or not (MultiSelection), as
// the scan dialog's list of roots is: typing moves the current row to the next one that
// starts with the typed text (Qt's type-ahead, with its timing), Space selects or
// deselects the current row, the arrow keys, Home, End and the page keys move the
// current row (Qt's own handling); none of them changes another row's selection.
//
// Qt's own type-ahead in this mode toggles the selection of the row it moves to on every
// key, so a typed path would leave its row selected or not by the parity of its length,
// and Space would toggle once more when the typed text ran on past it.
//
// Threads: UI thread. Ownership: the filter is a child of the view it is installed on.

#include <QObject>

class QAbstractItemView;

class MultiSelectionKeys : public QObject {
  Q_OBJECT

 public:
  // Installs the filter on `view` (not null), whose selection mode should be MultiSelection.
  static void install(QAbstractItemView* view);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit MultiSelectionKeys(QAbstractItemView* view);

  QAbstractItemView* view_;
};
