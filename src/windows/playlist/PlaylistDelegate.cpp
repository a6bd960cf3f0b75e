// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "windows/playlist/PlaylistDelegate.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

// Paints playlist rows from the model's data and asks nextEntry_ at each paint which row is bold,
// so a change of the next entry shows only once the rows concerned are repainted.
PlaylistDelegate::PlaylistDelegate(const QFont& normal, const QFont& bold, std::function<int()> nextEntry,
                                   QObject* parent)
    : QAbstractItemDelegate(parent), normal_(normal), bold_(bold), nextEntry_(std::move(nextEntry)) {}

QString PlaylistDelegate::lineText(int row, const QString& text) {
  // Rows count from 0, the shown numbers from 1: row 0 with "Intro" gives "1. Intro".
  return QString::number(row + 1) + QStringLiteral(". ") + text;
}

void PlaylistDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const bool selected = option.state.testFlag(QStyle::State_Selected);
  const QPalette& palette = option.palette;
  painter->save();
  painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
  const bool unplayable = !index.data(Qt::ToolTipRole).toString().isEmpty();
  const QColor text = unplayable ? palette.color(QPalette::Disabled, QPalette::Text) : palette.text().color();
  // Selection wins over the disabled colour, so a selected unplayable entry looks like any other
  // selected one.
  painter->setPen(selected ? palette.highlightedText().color() : text);
  painter->setFont(index.row() == nextEntry_() ? bold_ : normal_);
  painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    lineText(index.row(), index.data(Qt::DisplayRole).toString()));
  painter->restore();
}

QSize PlaylistDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  (void)index;
  // The taller font sets the height, so a row keeps its size when it turns bold.
  const int height = std::max(QFontMetrics(normal_).height(), QFontMetrics(bold_).height());
  return QSize(option.rect.width(), height);
}
