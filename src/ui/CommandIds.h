// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The command identifiers: one table for the main window's menu and keys and the windows'
// popup menus. The language packs carry these numbers (lang/common/menus/*.menu, the key
// table lang/common/accelerators/MAINACCELERATOR.acc, the texts "cmd.<id>", "player.<id>",
// "playlist.<id>"), so their values never change. A menu entry hands its number to the
// window that owns the menu as an int, which is why these are ints and not an enum class.
// Constants only, any thread.
namespace command {

// The main window's menu and keys, carried out by App::dispatch. Every other number,
// 103 among them, does nothing.
inline constexpr int kAddDeck = 101;            // opens one more deck window
inline constexpr int kScanLibrary = 102;        // the library scan dialog
inline constexpr int kEditTags = 104;           // the tag editor on the chosen song
inline constexpr int kPrint = 105;              // prints the song list (the print dialog first)
inline constexpr int kPrintSetup = 106;         // chooses the printer and page for 105
inline constexpr int kExit = 107;               // closes the main window, which ends the program
inline constexpr int kShowPlaylist = 111;       // shows the playlist window
inline constexpr int kOpenPlaylist = 112;       // opens a playlist file into the playlist window
inline constexpr int kSoundDevices = 121;       // the sound device dialog
inline constexpr int kLanguage = 122;           // the language dialog
inline constexpr int kMixer = 131;              // shows or hides the mixer (a checkable entry)
inline constexpr int kSaveConfiguration = 132;  // writes the windows' places, the decks' and the mixer's settings
inline constexpr int kHelpContents = 141;       // the help file's contents
inline constexpr int kHelpIndex = 142;          // the help file's index
inline constexpr int kAbout = 143;              // the about box
inline constexpr int kRecordMix = 150;          // starts or stops recording the main output
inline constexpr int kLengthColumn = 161;       // shows or hides the song list's "Length" (checkable)
inline constexpr int kLoudnessColumn = 162;     // shows or hides "Loudness" (checkable)
inline constexpr int kBpmColumn = 163;          // shows or hides "BPM" (checkable)
inline constexpr int kSendSong = 1001;          // the chosen song to the open playlist, else to both decks
inline constexpr int kLoadLeftDeck = 1002;      // the left deck loads the chosen song
inline constexpr int kPlayLeftDeck = 1003;      // play/pause on the left deck
inline constexpr int kCueLeftDeck = 1004;       // CUE on the left deck
inline constexpr int kLoadRightDeck = 1005;     // the right deck loads the chosen song
inline constexpr int kPlayRightDeck = 1006;     // play/pause on the right deck
inline constexpr int kCueRightDeck = 1007;      // CUE on the right deck
inline constexpr int kKeyLockLeftDeck = 1020;   // key lock on or off on the left deck
inline constexpr int kKeyLockRightDeck = 1021;  // key lock on or off on the right deck
inline constexpr int kSyncLeftDeck = 1008;      // Sync on the left deck (the right one leads)
inline constexpr int kSyncRightDeck = 1009;     // Sync on the right deck (the left one leads)

// The deck window's popup menu ("PLAYERPOPUP"), carried out by that deck.
inline constexpr int kKeepProportions = 320;  // keeps width to height at 5 to 6 (checkable)
inline constexpr int kStandardSize = 321;     // the controls in their places at 250 by 300
inline constexpr int kDeckPlay = 322;         // play/pause (the deck's key P)
inline constexpr int kDeckCue = 323;          // CUE (the deck's key C)
inline constexpr int kDeckLoad = 324;         // loads the song chosen in the song list (key L)
inline constexpr int kDeckKeyLock = 325;      // key lock on or off (key K; checkable)
inline constexpr int kDeckSync = 326;         // Sync: the other deck of the mixer's pair's tempo and beat (key S)

// The playlist window's popup menu ("PLAYLISTPOPUP").
inline constexpr int kDeleteSelected = 510;  // removes the selected entries from the playlist

}  // namespace command
