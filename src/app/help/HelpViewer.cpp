/*
 * Shows a help file as a contents list and a searchable index beside a page of HTML. open() reads
 * the file and fills both lists, whose items carry their topic's context number. List clicks, the
 * Enter key in the search box and links on the page all lead by that number to showTopic(), which
 * renders the page. context_ holds the number of the topic on show, or 0 while the page is a
 * message or the contents.
 */
#include "app/help/HelpViewer.h"

#include "app/help/HelpHtml.h"
#include "app/lang/RuntimeFile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Shown when the help file cannot be read; the file cannot give this text itself.
const char* const kMissingFile = "The help file \"%1\" cannot be found or read.";

}  // namespace

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent) {
  build();
  resize(720, 480);
}

void HelpViewer::build() {
  tabs_ = new QTabWidget;
  contents_ = new QListWidget;
  auto* indexPage = new QWidget;
  searchLabel_ = new QLabel;
  search_ = new QLineEdit;
  index_ = new QListWidget;
  searchLabel_->setBuddy(search_);
  auto* indexLayout = new QVBoxLayout(indexPage);
  indexLayout->addWidget(searchLabel_);
  indexLayout->addWidget(search_);
  indexLayout->addWidget(index_);
  tabs_->addTab(contents_, QString());
  tabs_->addTab(indexPage, QString());

  page_ = new QTextBrowser;
  // The browser must not follow links itself: they name topics of the help file, and the handler
  // below turns each into a context number.
  page_->setOpenLinks(false);
  auto* splitter = new QSplitter;
  splitter->addWidget(tabs_);
  splitter->addWidget(page_);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({220, 500});
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(splitter);

  connect(page_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    const int context = contextOfHref(url.toString());
    if (context > 0) showTopic(context);
  });
  connect(contents_, &QListWidget::itemActivated, this, &HelpViewer::showItemTopic);
  connect(contents_, &QListWidget::itemClicked, this, &HelpViewer::showItemTopic);
  connect(search_, &QLineEdit::textChanged, this, &HelpViewer::filterIndex);
  connect(search_, &QLineEdit::returnPressed, this, &HelpViewer::showIndexSelection);
  connect(index_, &QListWidget::itemActivated, this, &HelpViewer::showItemTopic);
  connect(index_, &QListWidget::itemClicked, this, &HelpViewer::showItemTopic);
  auto* close = new QShortcut(QKeySequence::Cancel, this);
  connect(close, &QShortcut::activated, this, &QWidget::close);
  // No file is read yet, so the labels come from the default-constructed file_; open() sets them
  // again from the file.
  applyLabels();
}

bool HelpViewer::open(const QString& helpFile) {
  fileName_ = helpFile;
  file_ = HelpFile::read(locateRuntimeFile(helpFile));
  applyLabels();
  fillLists();
  setWindowTitle(file_.isValid() && !file_.title().isEmpty() ? file_.title() : helpFile);
  // After a failed read the lists have been refilled from the invalid file_, and the page tells
  // the user which file is missing.
  if (!file_.isValid()) showPage(messageHtml(QString::fromLatin1(kMissingFile).arg(helpFile)), 0);
  return file_.isValid();
}

void HelpViewer::applyLabels() {
  const HelpLabels& labels = file_.labels();
  tabs_->setTabText(0, labels.contents);
  tabs_->setTabText(1, labels.index);
  searchLabel_->setText(labels.search);
}

void HelpViewer::fillLists() {
  contents_->clear();
  index_->clear();
  // The map sorts by its key, so the case-folded keyword goes first and the keyword as written
  // follows a null character. "Mixer" gets the key "mixer", null, "Mixer" and sorts beside
  // "mixing" whatever its capitals. Spellings that differ only in case stay separate entries.
  search_->clear();
  // Keywords in alphabetical order; one that several topics share names each topic.
  QMap<QString, QList<const HelpTopic*>> keywords;
  for (const HelpTopic& topic : file_.topics()) {
    auto* item = new QListWidgetItem(topic.title, contents_);
    item->setData(Qt::UserRole, topic.context);
    for (const QString& keyword : topic.keywords) keywords[keyword.toCaseFolded() + QChar(0) + keyword] << &topic;
  }
  for (auto it = keywords.cbegin(); it != keywords.cend(); ++it) {
    // Takes everything after the first null character, which is the keyword as written.
    const QString keyword = it.key().section(QChar(0), 1);
    for (const HelpTopic* topic : it.value()) {
      const QString text = it.value().size() > 1 ? keyword + QStringLiteral(" \u2013 ") + topic->title : keyword;
      auto* item = new QListWidgetItem(text, index_);
      item->setData(Qt::UserRole, topic->context);
    }
  }
}

// Hides the rows that don't contain the text and selects the first that does, so Enter can open
// it. An empty text matches every row; with no match the selection is cleared.
void HelpViewer::filterIndex(const QString& text) {
  const QString wanted = text.trimmed();
  QListWidgetItem* first = nullptr;
  for (int row = 0; row < index_->count(); ++row) {
    QListWidgetItem* item = index_->item(row);
    const bool match = item->text().contains(wanted, Qt::CaseInsensitive);
    item->setHidden(!match);
    if (match && first == nullptr) first = item;
  }
  index_->setCurrentItem(first);
}

void HelpViewer::showItemTopic(QListWidgetItem* item) {
  if (item != nullptr) showTopic(item->data(Qt::UserRole).toInt());
}

void HelpViewer::showIndexSelection() {
  QListWidgetItem* item = index_->currentItem();
  // The current row is checked for being hidden, so Enter never opens a topic that the filter has
  // taken out of view.
  if (item != nullptr && !item->isHidden()) showTopic(item->data(Qt::UserRole).toInt());
}

void HelpViewer::showPage(const QString& html, int context) {
  context_ = context;
  page_->setHtml(html);
}

// An unknown context gives the file's own message followed by the contents, so the reader can go
// on from there. With an invalid file nothing changes, and the message from open() stays on the
// page.
void HelpViewer::showTopic(int context) {
  if (!file_.isValid()) return;
  const HelpTopic* topic = file_.topic(context);
  if (topic == nullptr) {
    showPage(messageHtml(file_.labels().noTopic.arg(context)) + contentsHtml(file_), 0);
    return;
  }
  // Selects the topic in the contents list when it was reached from a link or the index. This
  // can't call back into showTopic(), because only clicks and activation are connected, not a
  // change of the current row.
  for (int row = 0; row < contents_->count(); ++row)
    if (contents_->item(row)->data(Qt::UserRole).toInt() == context) contents_->setCurrentRow(row);
  showPage(topicHtml(file_, *topic), context);
}

void HelpViewer::showContents() {
  tabs_->setCurrentIndex(0);
  if (file_.isValid()) showPage(contentsHtml(file_), 0);
}

void HelpViewer::showIndex() {
  tabs_->setCurrentIndex(1);
  search_->clear();
  // Clearing a box that is already empty sends no textChanged, so the filter is run directly to
  // select the first row.
  filterIndex(QString());
  search_->setFocus();
  // A topic already on show stays; only a page without one is replaced by the contents.
  if (file_.isValid() && context_ == 0) showPage(contentsHtml(file_), 0);
}

QString HelpViewer::pageText() const { return page_->toPlainText(); }
