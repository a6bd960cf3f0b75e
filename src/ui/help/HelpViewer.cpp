// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "ui/help/HelpViewer.h"

#include "ui/help/HelpHtml.h"
#include "ui/lang/RuntimeFile.h"

#include <QCollator>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMap>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shown when the help file cannot be read; the file cannot give this text itself.

// The language of a help file, from the last letter of its name (mxl_e, mxl_g, mxl_f,
// mxl_i, mxl_s); any other name is taken as English.
QLocale helpFileLanguage(const QString& helpFile) {
  const QString base = QFileInfo(helpFile).completeBaseName().toLower();
  const QChar letter = base.isEmpty() ? QChar() : base.back();
  if (letter == QLatin1Char('g')) return QLocale(QLocale::German, QLocale::Germany);
  if (letter == QLatin1Char('f')) return QLocale(QLocale::French, QLocale::France);
  if (letter == QLatin1Char('i')) return QLocale(QLocale::Italian, QLocale::Italy);
  if (letter == QLatin1Char('s')) return QLocale(QLocale::Spanish, QLocale::Spain);
  return QLocale(QLocale::English, QLocale::UnitedStates);
}

// The keywords in the order of the help file's language ("año" after "anual" and before
// "auriculares" in Spanish, "Ärger" beside "Arger" in German); case only breaks ties.
QStringList sortedKeywords(QStringList keywords, const QString& helpFile) {
  QCollator collator(helpFileLanguage(helpFile));
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::sort(keywords.begin(), keywords.end(), [&collator](const QString& a, const QString& b) {
    const int order = collator.compare(a, b);
    return order != 0 ? order < 0 : a < b;
  });
  return keywords;
}

}  // namespace

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent) {
  build();
  resize(860, 520);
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
  page_->setOpenLinks(false);
  back_ = new QPushButton;
  back_->setEnabled(false);
  auto* pagePane = new QWidget;
  auto* pageLayout = new QVBoxLayout(pagePane);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  pageLayout->addWidget(back_, 0, Qt::AlignLeft);
  pageLayout->addWidget(page_);
  splitter_ = new QSplitter;
  splitter_->addWidget(tabs_);
  splitter_->addWidget(pagePane);
  splitter_->setStretchFactor(1, 1);
  splitter_->setSizes({260, 600});
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(splitter_);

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
  connect(back_, &QPushButton::clicked, this, &HelpViewer::back);
  auto* backKey = new QShortcut(QKeySequence::Back, this);
  connect(backKey, &QShortcut::activated, this, &HelpViewer::back);
  auto* close = new QShortcut(QKeySequence::Cancel, this);
  connect(close, &QShortcut::activated, this, &QWidget::close);
  applyLabels();
}

bool HelpViewer::open(const QString& helpFile) {
  fileName_ = helpFile;
  file_ = HelpFile::read(locateRuntimeFile(helpFile));
  history_.clear();
  pageShown_ = false;
  back_->setEnabled(false);
  applyLabels();
  fillLists();
  fitListPane();
  setWindowTitle(file_.isValid() && !file_.title().isEmpty() ? file_.title() : helpFile);
  if (!file_.isValid()) {
    const bool worded = missingFileText_.contains(QLatin1String("%1"));
    showPage(messageHtml(worded ? missingFileText_.arg(helpFile) : helpFile), 0);
  }
  return file_.isValid();
}

void HelpViewer::applyLabels() {
  const HelpLabels& labels = file_.labels();
  tabs_->setTabText(0, labels.contents);
  tabs_->setTabText(1, labels.index);
  searchLabel_->setText(labels.search);
  back_->setText(labels.back);
}

void HelpViewer::fillLists() {
  contents_->clear();
  index_->clear();
  search_->clear();
  // Keywords in the alphabetical order of the file's language; one that several topics
  // share names each topic.
  QMap<QString, QList<const HelpTopic*>> keywords;
  for (const HelpTopic& topic : file_.topics()) {
    auto* item = new QListWidgetItem(topic.title, contents_);
    item->setData(Qt::UserRole, topic.context);
    for (const QString& keyword : topic.keywords) keywords[keyword] << &topic;
  }
  for (const QString& keyword : sortedKeywords(keywords.keys(), fileName_)) {
    const QList<const HelpTopic*>& topics = keywords[keyword];
    for (const HelpTopic* topic : topics) {
      const QString text = topics.size() > 1 ? keyword + QStringLiteral(" \u2013 ") + topic->title : keyword;
      auto* item = new QListWidgetItem(text, index_);
      item->setData(Qt::UserRole, topic->context);
      item->setToolTip(text);  // an entry wider than the pane the user left is still readable
    }
  }
}

void HelpViewer::fitListPane() {
  // The viewer's own width counts: before it is first shown the splitter has no size yet.
  const QMargins outer = layout()->contentsMargins();
  const int total = width() - outer.left() - outer.right() - splitter_->handleWidth();
  if (total <= 0) return;
  // The entries, the list's frame and vertical scroll bar, the index page's margins and
  // the tab frame around it.
  const int entries = std::max(index_->sizeHintForColumn(0), contents_->sizeHintForColumn(0));
  const QMargins page = index_->parentWidget()->layout()->contentsMargins();
  const int chrome = 2 * index_->frameWidth() + index_->verticalScrollBar()->sizeHint().width() + page.left() +
                     page.right() + 2 * tabs_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs_) + 8;
  const int wanted = std::min(entries + chrome, total / 2);
  if (wanted <= splitter_->sizes().value(0)) return;
  splitter_->setSizes({wanted, total - wanted});
}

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
  if (item != nullptr && !item->isHidden()) showTopic(item->data(Qt::UserRole).toInt());
}

// Keeps the page now shown for back() before another page replaces it.
void HelpViewer::remember(int nextContext) {
  if (pageShown_ && nextContext != context_) history_.append(context_);
  pageShown_ = true;
  back_->setEnabled(!history_.isEmpty());
}

void HelpViewer::showPage(const QString& html, int context) {
  context_ = context;
  page_->setHtml(html);
  markInContents(context);
}

// The contents list marks the topic shown; no entry for the contents page or a message.
void HelpViewer::markInContents(int context) {
  for (int row = 0; row < contents_->count(); ++row) {
    if (contents_->item(row)->data(Qt::UserRole).toInt() == context) {
      contents_->setCurrentRow(row);
      return;
    }
  }
  contents_->setCurrentItem(nullptr);
  contents_->clearSelection();
}

void HelpViewer::showTopic(int context) {
  if (!file_.isValid()) return;
  const HelpTopic* topic = file_.topic(context);
  if (topic == nullptr) {
    remember(0);  // the message comes with the contents
    showPage(messageHtml(file_.labels().noTopic.arg(context)) + contentsHtml(file_), 0);
    return;
  }
  remember(context);
  showPage(topicHtml(file_, *topic), context);
}

void HelpViewer::showContents() {
  tabs_->setCurrentIndex(0);
  if (!file_.isValid()) return;
  remember(0);
  showPage(contentsHtml(file_), 0);
}

void HelpViewer::showIndex() {
  tabs_->setCurrentIndex(1);
  search_->clear();
  filterIndex(QString());
  search_->setFocus();
  if (!file_.isValid() || pageShown_) return;
  remember(0);
  showPage(contentsHtml(file_), 0);
}

void HelpViewer::back() {
  if (history_.isEmpty()) return;
  const int previous = history_.takeLast();
  pageShown_ = false;  // going back is not remembered
  if (previous == 0) showContents();
  else showTopic(previous);
  pageShown_ = true;
  back_->setEnabled(!history_.isEmpty());
}

QString HelpViewer::pageText() const { return page_->toPlainText(); }
