// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "ui/lang/LanguagePack.h"

#include "ui/lang/MenuTemplate.h"
#include "ui/lang/ResourceBundle.h"
#include "ui/lang/ResourceText.h"
#include "ui/lang/RuntimeFile.h"

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QUiLoader>

namespace {

// Packs are small; anything larger is not one of ours.
constexpr qint64 kMaxPackBytes = 16 * 1024 * 1024;

const QString kStringTable = QStringLiteral("strings.txt");

// The caller gets the same empty array for a name not found, a file that will not open and one
// over the limit. The size is tested before readAll(), so an oversized file is never loaded into
// memory.
QByteArray readPackFile(const QString& fileName) {
  const QString path = locateRuntimeFile(fileName);
  if (path.isEmpty()) return {};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPackBytes) return {};
  return file.readAll();
}

// String table lines: a number and a quoted text. The first line for a number counts.
QHash<int, QString> readStringTable(const QByteArray& source) {
  QHash<int, QString> strings;
  for (const ResourceLine& line : readResourceLines(source)) {
    // Both fields must have their kind: 12 "Open" counts, "12" "Open" is skipped.
    if (line.size() != 2 || line[0].quoted || !line[1].quoted) continue;
    const int id = resourceNumber(line[0].text);
    // insert() would replace an earlier text, so contains() is what lets the first line win.
    if (id >= 0 && !strings.contains(id)) strings.insert(id, line[1].text);
  }
  return strings;
}

// Resource names are identifiers ("MAINMENU", "AboutBox"); anything else is absent.
bool isResourceName(const QString& name) {
  // The name becomes part of a bundle path in resource(), so '/' and '.' must not pass:
  // "../strings" is refused. isLetterOrNumber() also accepts letters outside ASCII, hence the
  // extra test below.
  if (name.isEmpty() || name.size() > 64) return false;
  for (QChar c : name)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_')) return false;
  return true;
}

// `text` cut to `capacity` UTF-16 units without splitting a surrogate pair.
QString cutToCapacity(const QString& text, int capacity) {
  if (capacity <= 0) return {};
  if (text.size() <= capacity) return text;
  qsizetype length = capacity;
  // With capacity 3, two letters and an emoji (4 units) would end on half a pair, so only the two
  // letters are kept.
  if (text.at(length - 1).isHighSurrogate()) --length;
  return text.left(length);
}

}  // namespace

LanguagePack::LanguagePack() = default;
LanguagePack::~LanguagePack() = default;
LanguagePack::LanguagePack(const LanguagePack&) = default;
LanguagePack& LanguagePack::operator=(const LanguagePack&) = default;
LanguagePack::LanguagePack(LanguagePack&&) noexcept = default;
LanguagePack& LanguagePack::operator=(LanguagePack&&) noexcept = default;

// `bundle` must not be null; load() checks that first. The body reads bundle_ because the
// parameter has been moved from.
LanguagePack::LanguagePack(std::shared_ptr<const ResourceBundle> bundle) : bundle_(std::move(bundle)) {
  strings_ = readStringTable(bundle_->file(kStringTable));
}

LanguagePack LanguagePack::load(const QString& fileName) {
  std::shared_ptr<const ResourceBundle> bundle = ResourceBundle::fromBytes(readPackFile(fileName));
  // A bundle without a string table is not a language pack.
  if (!bundle || bundle->file(kStringTable).isNull()) return {};
  return LanguagePack(std::move(bundle));
}

bool LanguagePack::isLoaded() const { return bundle_ != nullptr; }

QString LanguagePack::text(int id, int capacity) const { return cutToCapacity(strings_.value(id), capacity); }

QByteArray LanguagePack::resource(const QString& folder, const QString& name, const char* suffix) const {
  // Answers for an empty pack here, so the menu, accelerator, bitmap and dialog lookups need no
  // test of their own.
  if (!bundle_ || !isResourceName(name)) return {};
  // For example "menus", "MAINMENU" and ".menu" give "menus/MAINMENU.menu".
  return bundle_->file(folder + QLatin1Char('/') + name + QLatin1String(suffix));
}

QMenuBar* LanguagePack::createMenuBar(const QString& name, QWidget* parent) const {
  const MenuTemplate menu = MenuTemplate::parse(resource(QStringLiteral("menus"), name, ".menu"));
  return menu.isEmpty() ? nullptr : menu.createMenuBar(parent);
}

QMenu* LanguagePack::createPopupMenu(const QString& name, QWidget* parent) const {
  return MenuTemplate::parse(resource(QStringLiteral("menus"), name, ".menu")).createFirstPopup(parent);
}

QList<Accelerator> LanguagePack::accelerators(const QString& name) const {
  QList<Accelerator> table;
  for (const ResourceLine& line : readResourceLines(resource(QStringLiteral("accelerators"), name, ".acc"))) {
    if (line.size() != 2 || line[1].quoted) continue;
    const QKeySequence key = QKeySequence::fromString(line[0].text, QKeySequence::PortableText);
    const int command = resourceNumber(line[1].text);
    // The count is tested before key[0] is read. An empty text has no key and "Ctrl+K, Ctrl+C" has
    // two, so both are left out, as is a command of 0 or less.
    if (key.count() != 1 || key[0].key() == Qt::Key_unknown || command <= 0) continue;
    table.append({key, command});
  }
  return table;
}

QPixmap LanguagePack::bitmap(const QString& name) const {
  QPixmap pixmap;
  const QByteArray png = resource(QStringLiteral("bitmaps"), name, ".png");
  if (!png.isEmpty()) pixmap.loadFromData(png, "PNG");
  return pixmap;
}

QByteArray LanguagePack::qtCatalogue() const {
  // This lookup does not go through resource(), so it needs its own test for an empty pack.
  if (!bundle_) return {};
  return bundle_->file(QStringLiteral("qt/qtbase.qm"));
}

QDialog* LanguagePack::createDialog(const QString& name, QWidget* parent) const {
  QByteArray form = resource(QStringLiteral("dialogs"), name, ".ui");
  // Also returns for an empty pack, so bundle_ is not null further down.
  if (form.isEmpty()) return nullptr;
  // The buffer reads `form` in place, so `form` must stay alive and unchanged until load() is
  // done.
  QBuffer buffer(&form);
  buffer.open(QIODevice::ReadOnly);
  QUiLoader loader;
  loader.clearPluginPaths();  // widgets come from Qt itself, never from a plug-in
  loader.setTranslationEnabled(false);  // the texts are this language's already
  // Relative paths in the form, such as those of images, are resolved from the bundle's own root.
  loader.setWorkingDirectory(QDir(bundle_->resourcePath(QString())));
  QWidget* widget = loader.load(&buffer, parent);
  auto* dialog = qobject_cast<QDialog*>(widget);
  // A template whose top widget is not a dialog still gets built, with `parent` as its parent;
  // deleting it keeps a stray child out of the caller's window.
  if (dialog == nullptr) delete widget;
  return dialog;
}

QWidget* findControl(QWidget* root, int id) {
  if (root == nullptr) return nullptr;
  const QString name = QString::number(id);
  // findChild() looks only at descendants, so root is compared first. Asking for QWidget passes
  // over a QAction that has the same id as its name.
  if (root->objectName() == name) return root;
  return root->findChild<QWidget*>(name);
}
