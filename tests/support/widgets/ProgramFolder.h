// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The program's working folder for one widget test: a fresh temporary folder made the
// current directory, with the named files of the runtime folder (language packs, help
// files) copied in, an mxl.ini and a library of the given songs (a library with songs
// keeps the scan dialog from opening at start-up). The previous current directory comes
// back, and the folder goes, with the object. UI thread only.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "library/SongRecord.h"

class ProgramFolder {
 public:
  ProgramFolder(const QStringList& runtimeFiles, const QString& ini, const std::vector<SongRecord>& songs);
  ~ProgramFolder();
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  // The mxl.ini of the current directory, as the program left it.
  static std::string ini();

 private:
  QTemporaryDir dir_;
  QString previous_;
};
