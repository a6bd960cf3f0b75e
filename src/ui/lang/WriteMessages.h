#pragma once
// The messages of a write that cannot be done, from the language pack: a file that cannot
// be written (the library in Data/, mxl.ini; text 2300 with the file's name), a song's tag
// that cannot be written (text 2301), and the main window title's read-only mark (2302).
// Each box is a modal warning with caption 902 and one OK button, owned by `parent`.
//
// Threads: UI thread only. The pack is not kept.

#include <QString>

class LanguagePack;
class QWidget;

void showNotWritable(QWidget* parent, const LanguagePack& pack, const QString& file);
void showTagNotWritten(QWidget* parent, const LanguagePack& pack, const QString& songFile);
QString readOnlyMark(const LanguagePack& pack);
