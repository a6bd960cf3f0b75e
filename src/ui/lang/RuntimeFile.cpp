// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "ui/lang/RuntimeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

// Finds a data file by its plain name: locateRuntimeFile refuses names with a path in them, then
// tries the folders of searchFolders in order and returns the first regular file that opens.
bool isPlainFileName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

namespace {

QStringList searchFolders() {
  QStringList folders{QDir::currentPath()};
  // Without an application object only the working directory is searched.
  if (QCoreApplication::instance() != nullptr) {
    const QString exeDir = QCoreApplication::applicationDirPath();
    folders << exeDir << QDir::cleanPath(exeDir + QLatin1String("/../share/mixtrel"));
  }
  return folders;
}

}  // namespace

QString locateRuntimeFile(const QString& plainName) {
  if (!isPlainFileName(plainName)) return {};
  for (const QString& folder : searchFolders()) {
    const QString path = folder + QLatin1Char('/') + plainName;
    if (!QFileInfo(path).isFile()) continue;
    QFile file(path);
    // A file that exists but cannot be opened does not end the search.
    if (file.open(QIODevice::ReadOnly)) return path;
  }
  return {};
}
