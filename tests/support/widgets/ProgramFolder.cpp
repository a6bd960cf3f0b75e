// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <fstream>
#include <iterator>

#include "LibraryBuilder.h"

// Moves the process into a temporary folder and fills it there. The switch comes first, because
// "Data" is a path relative to the current directory.
ProgramFolder::ProgramFolder(const QStringList& runtimeFiles, const QString& ini, const std::vector<SongRecord>& songs)
    : previous_(QDir::currentPath()) {
  QDir::setCurrent(dir_.path());
  for (const QString& file : runtimeFiles)
    QFile::copy(QString::fromUtf8(MIXTREL_TEST_RUNTIME_DIR) + QLatin1Char('/') + file, dir_.filePath(file));
  std::ofstream(dir_.filePath(QStringLiteral("mxl.ini")).toStdString()) << ini.toStdString();
  writeLibrary("Data", songs);
}

// The body runs before dir_ is destroyed, so the folder is no longer the current one when it is
// removed.
ProgramFolder::~ProgramFolder() { QDir::setCurrent(previous_); }

std::string ProgramFolder::ini() {
  std::ifstream in("mxl.ini", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
