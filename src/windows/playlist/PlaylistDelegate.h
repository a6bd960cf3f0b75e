// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Draws one playlist entry: its number, ". " and its text from the item's top-left
// corner; selected entries in the highlight colours, others in the window colours; the
// next entry in the bold font, every other in the normal font; an entry that cannot be
// played (it has a tool tip: the reason) in the disabled text colour. Items have one
// fixed height.
//
// Threads: UI thread only. Ownership: Qt parent/child; the fonts and the next-entry
// source must outlive the delegate.
#pragma once

#include <QFont>
#include <QAbstractItemDelegate>

#include <functional>

class PlaylistDelegate : public QAbstractItemDelegate {
  Q_OBJECT

 public:
  // nextEntry answers the index of the entry drawn in bold.
  PlaylistDelegate(const QFont& normal, const QFont& bold, std::function<int()> nextEntry, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The text drawn for row `row` with display text `text`.
  static QString lineText(int row, const QString& text);

 private:
  QFont normal_;
  QFont bold_;
  std::function<int()> nextEntry_;
};
