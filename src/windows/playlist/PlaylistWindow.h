// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The playlist window ("Playlist"): the songs automatic playback plays one after the
// other (the mixer's PlaylistQueue). The object lives from App::App to App::~App (App owns
// it and hands it to the mixer); its window exists from create() until the window is
// closed, and can be opened again (with an empty list).
//
// The list is drawn by the program: "N. " + artist + " - " + song name, the next entry
// (nextEntry) in bold, selected entries in the highlight colours. The left mouse button
// on the list follows the program's own rules (press, Shift, Ctrl, release, dragging the
// selected entries by steps of more than 11 pixels, double-click marking the next entry).
// Keys: Enter marks the current entry as the next one, Ctrl+Up and Ctrl+Down move the
// selected entries (the mark and the current entry go with their entries), Delete removes
// them, the Menu key and Shift+F10 open the popup; the rest of the keyboard and scrolling
// stay the list's own.
//
// Threads: UI thread only, every method. Ownership: App owns this object; the
// object owns its window (a top-level widget without owner) while it is open.
#pragma once

#include <QFont>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "mixer/PlaylistQueue.h"

class AutoMixer;
class IniFile;
class LanguagePack;
class PlaylistModel;
class QListView;
class QMenu;
class QModelIndex;
class QPushButton;
class QWidget;
struct SongRecord;

class PlaylistWindow : public QObject, public PlaylistQueue {
  Q_OBJECT

 public:
  // No window yet. The mixer, pack and configuration file must outlive the object.
  PlaylistWindow(AutoMixer& mixer, const LanguagePack& pack, IniFile& ini);
  ~PlaylistWindow() override;
  PlaylistWindow(const PlaylistWindow&) = delete;
  PlaylistWindow& operator=(const PlaylistWindow&) = delete;

  // The file dialogs' filters in the pack's words: the own format first ("Mixtrel Playlist
  // (*.mxp)", text 3105), then M3U ("Winamp Playlist (*.m3u)", 3106). Opening offers both,
  // saving the first. Any thread that may use the pack (the UI thread).
  static QStringList fileFilters(const LanguagePack& pack);

  // Opens the window at the "Playlist" keys "Left"/"Top" (default: placed by the window
  // system) with "Width" (500) and "Height" (300), with an empty list, and shows it.
  // When the window is already open it is raised and keeps its list.
  void create();
  // The outer rectangle the window opens at while [Playlist] holds no "Left"/"Top" (the
  // first start's plan, settings/DeskLayout.h), in place of the window system's choice.
  void setFirstPlace(const QRect& outer);
  bool isOpen() const override;
  // The top-level window while open, else nullptr (for the save command's placement).
  QWidget* window() const;

  // Appends an entry for the record: text artist + " - " + song name, the record's path.
  void addSong(const SongRecord& record);
  // Removes every entry (nextEntry unchanged).
  void clear();
  int count() const override;
  // Path and display text ("artist - song") of entry `index`; empty when out of range.
  std::string path(int index) const override;
  QString text(int index) const;
  // What the list draws for entry `index`: its number, ". " and its text.
  QString drawnText(int index) const;
  // Whether entry `index` is drawn in bold (it is the next entry).
  bool isBold(int index) const;

  // The entry automatic playback takes next (may lie past the end).
  int nextEntry() const;
  // Marks entry `index` as the next one (redraws the old and new marks).
  void setNextEntry(int index) override;
  // Redraws the mark; sets nextEntry to 0 when it lies past the last entry; returns it.
  int nextIndex() override;
  void redrawEntry(int index);

  // An entry automatic playback passed over is drawn grey with the reason (Unplayable)
  // as its tool tip until a load of it succeeds (markPlayable).
  void markUnplayable(int index, Unplayable reason) override;
  void markPlayable(int index) override;
  // The reason shown for entry `index`; empty while it is playable.
  QString unplayableText(int index) const;

  // Selection (indices in list order) and the commands.
  std::vector<int> selectedIndices() const;
  // The buttons' identifiers (control::playlist, ui/ControlIds.h) and the popup menu's
  // command::kDeleteSelected (ui/CommandIds.h); others are ignored.
  void carryOut(int command);
  void start();                 // Start (501): mark the first entry, switch automatic playback on
  void deleteSelected();        // the popup's delete command (510)
  void closeByButton();         // Close (2, string 3250): nextEntry 0, automatic playback off, window closed
  void showHelp();              // Help (9) and F1: help topic 50
  // True when the list has entries and changed since it was opened from a file, saved or
  // emptied by a close (setUnchanged): what a close would lose.
  bool isChanged() const;
  // The list now holds what a file holds (App, after opening a playlist).
  void setUnchanged();
  // Before a close of a changed list: asks Save, Discard or Cancel (text 3720, buttons
  // 922, 3721 and 919; object name "PlaylistCloseQuestion"). True when the close may go on
  // (saved or discarded, or nothing to lose). Modal; UI thread.
  bool mayClose();
  // Save (502): asks for a file name (the own format's filter, folder "Playlist", default
  // extension "mxp") and writes the list; false when cancelled or not written.
  // A file that cannot be written is told with message 2300, which names it.
  bool save();
  // Writes the list to `fileName` (atomic replace); false when it could not be written.
  // A write clears isChanged().
  bool saveTo(const QString& fileName) const;

  // The list widget while open (tests drive it with the mouse).
  QListView* listView() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildWindow();
  void layoutControls();
  void windowDestroyed();
  bool onListMouse(QEvent* event);
  void pressOnList(const QModelIndex& under, int y, Qt::KeyboardModifiers keys);
  void clickOnList(const QModelIndex& under);
  void dragOnList(int y);
  bool moveSelection(int direction, bool markFollows = false);
  void moveSelectionByKey(int direction);
  void markCurrentEntry();
  void showPopupByKey();
  void showPopup(const QPoint& globalPos);

  AutoMixer& mixer_;
  const LanguagePack& pack_;
  IniFile& ini_;
  QString helpFile_;
  QRect firstPlace_;  // invalid: none
  mutable bool changed_ = false;  // cleared by a write (saveTo is const)
  bool closeAnswered_ = false;    // the Close button asked already
  std::unique_ptr<PlaylistModel> model_;
  QWidget* window_ = nullptr;        // owned while open (deleted on close)
  QListView* list_ = nullptr;
  QWidget* listViewport_ = nullptr;  // the list's viewport, whose mouse events we take
  QMenu* popup_ = nullptr;
  int nextEntry_ = 0;
  bool dragged_ = false;
  int dragY_ = 0;
  QFont normalFont_;
  QFont boldFont_;
};
