// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// MixRecordPanel: "Record mix" in the mixer. Records the main output as it is heard into
// Recordings/<date and time>.flac (or .wav) with a tracklist beside it (.cue and .txt),
// and keeps the daily play history in Playlist/History/, recording or not.
//
// The panel adds a row to the mixer dialog (attach()): a toggle button with the format
// choice in its context menu (FLAC, WAV; "Mixer" "RecordFormat" in mxl.ini, 0 or 1) and
// a label with the elapsed time and the file size while it records. Without a window the
// object still records (the record-mix command, 150) and keeps the history.
//
// Every 200 ms a poll looks at the mixer's decks: a deck is audible when it plays and its
// main volume bar is not silent (the fader moves the bars); PlayTracker decides which
// songs count as played; each goes into the history and, while recording, the tracklist
// at the position the recording had when the song became audible. The same poll shows
// the recording's progress and notices a recording that ended on its own (a full disk,
// a writer behind), which it reports in a message box.
//
// Threads: UI thread only, every method. The recorder's audio-thread side is its
// MixTap::deliver (MixRecorder.h); the panel reads its atomics only.
// Ownership: owned by the MixerDialog; the main device is not owned and must be detached
// (setMainDevice(nullptr), which finishes a recording) before it closes.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "audio/record/MixRecorder.h"
#include "audio/record/PlayHistory.h"
#include "audio/record/PlayTracker.h"
#include "audio/record/Tracklist.h"

class IniFile;
class LanguagePack;
class MixerDeck;
class MixerDialog;
class QDialog;
class QLabel;
class QPushButton;
class QTimer;
class SoundDevice;

class MixRecordPanel : public QObject {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 30;   // the row the panel adds to the dialog
  static constexpr int kPollMs = 200;

  MixRecordPanel(MixerDialog& mixer, const LanguagePack& pack, IniFile& ini);
  ~MixRecordPanel() override;   // finishes a recording

  // Adds the row below the dialog's controls (the dialog grows by kRowHeight).
  void attach(QDialog* dialog);

  // The device whose mix is recorded; null detaches it (a recording ends first).
  void setMainDevice(SoundDevice* device);
  // Starts a recording when none runs, otherwise ends it (the button, the record-mix
  // command 150).
  void toggle();
  bool recording() const;
  RecordFormat format() const { return format_; }
  void setFormat(RecordFormat format);   // for the next recording; stored in mxl.ini
  // The running or last recording's file ("" before the first).
  QString recordingPath() const;
  // What the label shows ("00:12:31  84.2 MB" while recording, "" otherwise).
  QString statusText() const;

  // One poll, as the timer runs it (tests call it by hand with their own time, seconds).
  void poll(double now);
  // Stops (true) or restarts the poll timer, for tests that poll by hand.
  void drivePollByHand(bool byHand);
  // Where a deck's song is read from (tests): by default the deck's own song and length
  // (MixerDeck::song, songLengthCs); a deck without a song counts with none.
  using SongReader = std::function<PlayTracker::Look(MixerDeck&)>;
  void setSongReader(SongReader reader);
  // Message boxes left open (tests): the last report of a recording that ended itself.
  QString lastReport() const { return lastReport_; }

 private:
  void start();
  void stop();
  void record(const std::vector<PlayedSong>& played);
  void report(const QString& text);
  void refresh();
  std::int64_t mark() const;   // the recording's position, tagged with its take

  MixerDialog& mixer_;
  const LanguagePack& pack_;
  IniFile& ini_;
  SoundDevice* device_ = nullptr;
  MixRecorder recorder_;
  PlayTracker tracker_;
  PlayHistory history_;
  std::optional<Tracklist> tracklist_;
  std::int64_t take_ = 0;   // counts the recordings started
  RecordFormat format_ = RecordFormat::Flac;
  SongReader songReader_;
  QTimer* timer_ = nullptr;
  QPushButton* button_ = nullptr;
  QLabel* label_ = nullptr;
  QString lastReport_;
};
