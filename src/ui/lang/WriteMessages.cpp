#include "ui/lang/WriteMessages.h"

#include <QMessageBox>

#include "ui/lang/LanguagePack.h"

namespace {

constexpr int kCaption = 902;
constexpr int kCaptionCapacity = 49;
constexpr int kNotWritable = 2300;
constexpr int kTagNotWritten = 2301;
constexpr int kTextCapacity = 254;
constexpr int kReadOnlyMark = 2302;
constexpr int kMarkCapacity = 49;

void warn(QWidget* parent, const LanguagePack& pack, const char* name, int text, const QString& file) {
  QMessageBox box(QMessageBox::Warning, pack.text(kCaption, kCaptionCapacity),
                  pack.text(text, kTextCapacity).replace(QStringLiteral("%1"), file), QMessageBox::Ok, parent);
  box.setObjectName(QString::fromLatin1(name));
  box.exec();
}

}  // namespace

void showNotWritable(QWidget* parent, const LanguagePack& pack, const QString& file) {
  warn(parent, pack, "NotWritable", kNotWritable, file);
}

void showTagNotWritten(QWidget* parent, const LanguagePack& pack, const QString& songFile) {
  warn(parent, pack, "TagNotWritten", kTagNotWritten, songFile);
}

QString readOnlyMark(const LanguagePack& pack) { return pack.text(kReadOnlyMark, kMarkCapacity); }
