/*
 * Words failed writes from the language pack and shows them in modal boxes. The fixed messages go
 * through warn, which puts the file name into the text; a failure with an errno goes through
 * writeFailureText, which joins the path and reasonText's wording. Both ways end in showBox, which
 * returns only once the user has closed the box.
 */
#include "ui/lang/WriteMessages.h"

#include <QMessageBox>

#include <cerrno>

#include "ui/lang/LanguagePack.h"

namespace {

constexpr int kCaption = 902;
constexpr int kCaptionCapacity = 49;
constexpr int kNotWritable = 2300;
constexpr int kTagNotWritten = 2301;
constexpr int kTextCapacity = 254;
constexpr int kReadOnlyMark = 2302;
constexpr int kMarkCapacity = 49;
constexpr int kWriteFailed = 3112;
constexpr int kOtherReason = 3118;  // %1: the errno
constexpr int kReasonCapacity = 200;

// The reasons the pack words, by errno; any other errno gives kOtherReason.
struct Reason {
  int error;
  int text;
};
// EACCES and EPERM share text 3116, so the user reads the same reason for both.
constexpr Reason kReasons[] = {
    {ENOSPC, 3113}, {EDQUOT, 3114}, {EROFS, 3115}, {EACCES, 3116}, {EPERM, 3116}, {EIO, 3117},
};

QString reasonText(const LanguagePack& pack, int error) {
  for (const Reason& reason : kReasons)
    if (reason.error == error) return pack.text(reason.text, kReasonCapacity);
  // The errno goes into the text's marker: on Linux, EMFILE has no row and shows as 24.
  return pack.text(kOtherReason, kReasonCapacity).arg(error);
}

void showBox(QWidget* parent, const LanguagePack& pack, const char* name, const QString& text) {
  QMessageBox box(QMessageBox::Warning, pack.text(kCaption, kCaptionCapacity), text, QMessageBox::Ok, parent);
  // The object name identifies the box independently of the pack's language.
  box.setObjectName(QString::fromLatin1(name));
  box.exec();
}

void warn(QWidget* parent, const LanguagePack& pack, const char* name, int text, const QString& file) {
  // replace() fills every %1 in the pack's text and does not scan the inserted name again, so a
  // file called a%1.mp3 is shown unchanged.
  showBox(parent, pack, name, pack.text(text, kTextCapacity).replace(QStringLiteral("%1"), file));
}

}  // namespace

void showNotWritable(QWidget* parent, const LanguagePack& pack, const QString& file) {
  warn(parent, pack, "NotWritable", kNotWritable, file);
}

void showTagNotWritten(QWidget* parent, const LanguagePack& pack, const QString& songFile) {
  warn(parent, pack, "TagNotWritten", kTagNotWritten, songFile);
}

QString readOnlyMark(const LanguagePack& pack) { return pack.text(kReadOnlyMark, kMarkCapacity); }

QString writeFailureText(const LanguagePack& pack, const FileStatus& failure) {
  // The path is bytes in the local encoding; it is decoded by its explicit size, not up to a
  // terminating NUL.
  const QString file = QString::fromLocal8Bit(failure.path.data(), qsizetype(failure.path.size()));
  // One pass over both markers: a "%2" in the file's name stays as it is.
  return pack.text(kWriteFailed, kTextCapacity).arg(file, reasonText(pack, failure.error));
}

void showWriteFailed(QWidget* parent, const LanguagePack& pack, const FileStatus& failure, const QString& file) {
  // Without an errno there is no reason to word, and failure.path is not used: the caller's `file`
  // names what could not be written.
  if (failure.ok()) {
    showNotWritable(parent, pack, file);
    return;
  }
  showBox(parent, pack, "NotWritable", writeFailureText(pack, failure));
}
