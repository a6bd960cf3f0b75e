// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "ui/FileDialogFit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

#include <algorithm>

namespace {

// The columns of Qt's file system model.
enum Column { Name = 0, Size = 1, Type = 2, Date = 3 };

// Air around a column's text: the view's margins and the sort arrow of its header.
constexpr int kColumnAir = 28;
constexpr int kNameColumnWidth = 260;
constexpr int kMinimumWidth = 720;
constexpr int kMinimumHeight = 440;

// Size and date in the pack's words and numbers; everything else as Qt's model gives it.
class PackLocaleFiles : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole && (index.column() == Size || index.column() == Date)) {
      if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
        const QModelIndex source = mapToSource(index);
        const QFileInfo info = files->fileInfo(source);
        if (index.column() == Date) return fileDialogDate(info.lastModified().toMSecsSinceEpoch());
        if (!info.isDir()) return QLocale().formattedDataSize(info.size());
      }
    }
    return QIdentityProxyModel::data(index, role);
  }
};

int widest(const QFontMetrics& metrics, const QStringList& texts) {
  int width = 0;
  for (const QString& text : texts) width = std::max(width, metrics.horizontalAdvance(text));
  return width + kColumnAir;
}

void fitColumns(QFileDialog& dialog) {
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (view == nullptr) return;
  const QFontMetrics metrics(view->font());
  const QLocale locale;
  QHeaderView* header = view->header();
  const auto headerText = [view](int column) { return view->model()->headerData(column, Qt::Horizontal).toString(); };
  // The longest texts each column can show: a date late in the year and in the day, a size
  // of hundreds of units, the type names of folders and files.
  const QDateTime lateDate(QDate(2026, 12, 28), QTime(23, 58));
  header->setStretchLastSection(false);
  header->resizeSection(Size, widest(metrics, {headerText(Size), locale.formattedDataSize(qint64(999.9 * 1024 * 1024))}));
  const auto typeText = [](const char* text) { return QCoreApplication::translate("QAbstractFileIconProvider", text); };
  header->resizeSection(Type, widest(metrics, {headerText(Type), typeText("Folder"), typeText("File"),
                                               typeText("%1 File").arg(QStringLiteral("mxp"))}));
  header->resizeSection(Date, widest(metrics, {headerText(Date), fileDialogDate(lateDate.toMSecsSinceEpoch())}));
  // The type names come from the system's file types ("plain text document") in the
  // pack's language: that column follows what it shows.
  header->setSectionResizeMode(Type, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(Name, QHeaderView::Stretch);
}

}  // namespace

QString fileDialogDate(qint64 msecsSinceEpoch) {
  return QLocale().toString(QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch), QLocale::ShortFormat);
}

void fitFileDialog(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);  // the pack's words, our columns
  dialog.setProxyModel(new PackLocaleFiles(&dialog));
  dialog.setViewMode(QFileDialog::Detail);
  fitColumns(dialog);
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  const int columns = view ? view->header()->sectionSize(Size) + view->header()->sectionSize(Type) +
                                 view->header()->sectionSize(Date)
                           : 0;
  dialog.resize(std::max({dialog.width(), kMinimumWidth, kNameColumnWidth + columns + 200}),
                std::max(dialog.height(), kMinimumHeight));
}
