// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// A language pack: the texts, menus, accelerator table, bitmaps and dialog templates of
// one language, read from a data-only Qt binary resource bundle ("leng.dll", "lger.dll",
// ...). Nothing in a pack is ever executed: it holds a string table, menus and
// accelerators in a plain text form, PNG bitmaps and Qt Designer dialog templates.
//
// Threads: UI thread only (every method, construction and destruction included), once
// the QApplication exists (bitmaps and widgets need it; the search beside the
// executable uses its path).
// Lifetime: a LanguagePack is a cheap shared handle; copies refer to the same loaded
// bundle, which stays registered until the last copy is gone. Widgets made from a pack
// belong to the caller and keep working after the pack is gone.
// Failure: a pack that is missing, unreadable or damaged is "empty": isLoaded() is false
// and every lookup answers "absent" (empty text, nullptr, empty list, null pixmap).
// A single missing resource in a good pack is absent in the same way. Nothing is reported.
#pragma once

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QPixmap>
#include <QString>

#include <memory>

class QDialog;
class QMenu;
class ResourceBundle;
class QMenuBar;
class QWidget;

// One entry of an accelerator table: a key and the command id it sends.
struct Accelerator {
  QKeySequence key;
  int command = 0;
};

class LanguagePack {
 public:
  // An empty pack: every lookup answers "absent".
  LanguagePack();
  ~LanguagePack();
  LanguagePack(const LanguagePack&);
  LanguagePack& operator=(const LanguagePack&);
  LanguagePack(LanguagePack&&) noexcept;
  LanguagePack& operator=(LanguagePack&&) noexcept;

  // Loads the pack named by a plain file name ("lger.dll"), found in the working
  // directory, then beside the executable, then in ../share/mixtrel relative to it.
  // A name with a path separator, a missing file or a damaged bundle gives an empty pack.
  static LanguagePack load(const QString& fileName);

  bool isLoaded() const;

  // String `id` of the string table cut to `capacity` characters; "" when absent or
  // when capacity <= 0.
  QString text(int id, int capacity) const;

  // The menu `name` as a menu bar parented to `parent` (nullptr when absent). Every
  // command QAction has data() = command id and objectName = decimal id; entries the
  // menu marks checkable (the mixer command 131, keep proportions 320) are checkable and
  // start unchecked.
  QMenuBar* createMenuBar(const QString& name, QWidget* parent) const;

  // The first submenu of menu `name`, as a popup parented to `parent` (nullptr when
  // absent or when the menu has no submenu). Actions as in createMenuBar.
  QMenu* createPopupMenu(const QString& name, QWidget* parent) const;

  // The accelerator table `name` in table order; empty when absent. Lines the pack
  // cannot read are left out.
  QList<Accelerator> accelerators(const QString& name) const;

  // The bitmap `name`; a null pixmap when absent or not decodable.
  QPixmap bitmap(const QString& name) const;

  // Qt's own catalogue for the pack's language ("qt/qtbase.qm", data for QTranslator:
  // the texts of Qt's file, print and message dialogs); empty when absent (English has none).
  QByteArray qtCatalogue() const;

  // A new dialog from the template `name`, parented to `parent`; nullptr when absent or
  // when the template is not a dialog. The caller owns it (deleteLater or delete).
  // Controls the program addresses carry their decimal id as objectName. The template's
  // texts are shown as the pack gives them (no translator is asked).
  QDialog* createDialog(const QString& name, QWidget* parent) const;

 private:
  explicit LanguagePack(std::shared_ptr<const ResourceBundle> bundle);
  QByteArray resource(const QString& folder, const QString& name, const char* suffix) const;

  std::shared_ptr<const ResourceBundle> bundle_;  // null for an empty pack
  QHash<int, QString> strings_;                   // the string table, read once at load
};

// The descendant of `root` (or root itself) whose objectName is the decimal `id`;
// nullptr when there is none or root is nullptr. UI thread.
QWidget* findControl(QWidget* root, int id);

// The same control as a `Control` (nullptr when absent or of another kind).
template <class Control>
Control* findControl(QWidget* root, int id) {
  return qobject_cast<Control*>(findControl(root, id));
}
