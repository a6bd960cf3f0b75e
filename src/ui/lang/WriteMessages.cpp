// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "ui/lang/WriteMessages.h"

#include <QMessageBox>

#include <cerrno>

#include "ui/TextIds.h"
#include "ui/lang/LanguagePack.h"

namespace {

// Words and shows the pack's warnings about files that could not be written. Messages that name
// only a file go through warn; showWriteFailed adds a reason, which reasonText looks up in
// kReasons by errno. Both routes end in showBox, which blocks until the user closes the box.
constexpr int kCaptionCapacity = 49;
constexpr int kTextCapacity = 254;
constexpr int kMarkCapacity = 49;
constexpr int kReasonCapacity = 200;

// The reasons the pack words, by errno; any other errno gives text::files::kOtherError.
struct Reason {
  int error;
  int text;
};
constexpr Reason kReasons[] = {
    {ENOSPC, text::files::kDiskFull}, {EDQUOT, text::files::kQuotaUsedUp}, {EROFS, text::files::kReadOnlyDisk},
    {EACCES, text::files::kNotAllowed}, {EPERM, text::files::kNotAllowed}, {EIO, text::files::kDiskError},
};

QString reasonText(const LanguagePack& pack, int error) {
  for (const Reason& reason : kReasons)
    if (reason.error == error) return pack.text(reason.text, kReasonCapacity);
  // An errno without a row, such as ENOENT, appears as a number in the general text.
  return pack.text(text::files::kOtherError, kReasonCapacity).arg(error);
}

void showBox(QWidget* parent, const LanguagePack& pack, const char* name, const QString& text) {
  QMessageBox box(QMessageBox::Warning, pack.text(text::kCaption, kCaptionCapacity), text, QMessageBox::Ok, parent);
  box.setObjectName(QString::fromLatin1(name));
  // exec runs its own event loop and returns once the box is closed, so the box can live on the
  // stack.
  box.exec();
}

void warn(QWidget* parent, const LanguagePack& pack, const char* name, int text, const QString& file) {
  // replace does not scan the inserted name again, so a "%1" in a file's name stays as it is.
  showBox(parent, pack, name, pack.text(text, kTextCapacity).replace(QStringLiteral("%1"), file));
}

}  // namespace

void showNotWritable(QWidget* parent, const LanguagePack& pack, const QString& file) {
  warn(parent, pack, "NotWritable", text::files::kNotWritable, file);
}

void showTagNotWritten(QWidget* parent, const LanguagePack& pack, const QString& songFile) {
  warn(parent, pack, "TagNotWritten", text::files::kTagNotWritten, songFile);
}

void showTagNotice(QWidget* parent, const LanguagePack& pack, int text, const QString& songFile) {
  warn(parent, pack, "TagNotice", text, songFile);
}

QString readOnlyMark(const LanguagePack& pack) { return pack.text(text::files::kReadOnlyMark, kMarkCapacity); }

QString writeReasonText(const LanguagePack& pack, int error) { return reasonText(pack, error); }

QString writeFailureText(const LanguagePack& pack, const FileStatus& failure) {
  const QString file = QString::fromLocal8Bit(failure.path.data(), qsizetype(failure.path.size()));
  // One pass over both markers: a "%2" in the file's name stays as it is.
  return pack.text(text::files::kWriteFailed, kTextCapacity).arg(file, reasonText(pack, failure.error));
}

void showWriteFailed(QWidget* parent, const LanguagePack& pack, const FileStatus& failure, const QString& file) {
  // A status without an error has no reason to give, so the plain message names `file`; otherwise
  // the path inside `failure` is shown and `file` is not used.
  if (failure.ok()) {
    showNotWritable(parent, pack, file);
    return;
  }
  // The box keeps the object name of the plain message, so both forms are found under
  // "NotWritable".
  showBox(parent, pack, "NotWritable", writeFailureText(pack, failure));
}
