// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The control identifiers of every dialog and window: one table, grouped by dialog. A
// control's identifier is its objectName as a number (findControl); the dialogs of the
// language packs (lang/common/dialogs/<TEMPLATE>.ui) name their controls by these numbers,
// so their values never change. Windows built in code give their controls the same kind of
// names. Constants only, any thread.
namespace control {

// The standard buttons, the same number in every dialog that has them.
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kHelp = 9;

// The about box, "AboutBox": either button closes it.
namespace about {
using control::kCancel;
using control::kOk;
}  // namespace about

// The main window's search boxes, in the order of the song list's columns.
namespace mainwindow {
inline constexpr int kArtistSearch = 191;
inline constexpr int kSongNameSearch = 192;
inline constexpr int kGenreSearch = 193;
inline constexpr int kYearSearch = 194;
}  // namespace mainwindow

// The sound device dialog, "DEVICEDLG". The device rows, the status label and the three
// buttons are added at run time.
namespace devices {
// The arrangement's radio buttons, 201 + DeviceMode.
inline constexpr int kSingleDeviceRadio = 201;
inline constexpr int kMainAndPrelistenRadio = 202;
inline constexpr int kDevicePerDeckRadio = 203;
inline constexpr int kDeviceCount = 204;  // "devices found:" and their number
inline constexpr int kStatus = 2803;      // the devices' latency and underruns (the number of its text)
using control::kCancel;
using control::kHelp;
using control::kOk;
}  // namespace devices

// The deck window, built in code. Both volume bars carry 312; the deck tells them apart
// by the bar that sends the action.
namespace deck {
inline constexpr int kLoadButton = 301;
inline constexpr int kPlayButton = 302;
inline constexpr int kCueButton = 303;
inline constexpr int kZeroButton = 304;
inline constexpr int kBendUpButton = 305;    // "+"
inline constexpr int kBendDownButton = 306;  // "-"
inline constexpr int kLedButton = 307;       // the pre-listening switch
inline constexpr int kTimeButton = 308;      // elapsed or remaining time
inline constexpr int kCueLoadBox = 309;
inline constexpr int kPitchBar = 310;
inline constexpr int kPositionBar = 311;
inline constexpr int kMainVolumeBar = 312;
inline constexpr int kPrelistenBar = 312;  // the same number as the main volume bar
inline constexpr int kKeyLockButton = 330;  // key lock: the pitch changes the tempo, not the key
inline constexpr int kSyncButton = 313;    // Sync: the other deck's tempo and beat
}  // namespace deck

// The language dialog, "LANGUAGEDLG".
namespace language {
inline constexpr int kLanguageList = 401;  // the packs present
using control::kCancel;
using control::kHelp;
using control::kOk;
}  // namespace language

// The playlist window's buttons, built in code.
namespace playlist {
inline constexpr int kStartButton = 501;
inline constexpr int kSaveButton = 502;
inline constexpr int kCloseButton = control::kCancel;
inline constexpr int kHelpButton = control::kHelp;
}  // namespace playlist

// The library scan dialog, "SCANDLG".
namespace scan {
inline constexpr int kScanButton = 701;
inline constexpr int kRemoveButton = 702;  // removes the songs whose files are missing
inline constexpr int kDriveList = 703;     // several may be chosen
inline constexpr int kStatus = 704;
using control::kCancel;
using control::kHelp;
}  // namespace scan

// The mixer, "MIXERDLG".
namespace mixer {
inline constexpr int kLeftList = 801;  // the left deck's selector
inline constexpr int kCentreButton = 802;
inline constexpr int kRightList = 803;  // the right deck's selector
inline constexpr int kCutLeftButton = 804;
inline constexpr int kFader = 805;  // the cross-fader
inline constexpr int kCutRightButton = 806;
inline constexpr int kFadeButton = 807;  // fades to the next song
inline constexpr int kPlayStartText = 808;
inline constexpr int kPlayStartUpDown = 809;
inline constexpr int kAutoBox = 810;  // automatic playback
inline constexpr int kFadeTimeText = 811;
inline constexpr int kFadeTimeUpDown = 812;
inline constexpr int kFadeBox = 813;  // cross-fade, else cut
inline constexpr int kSilenceBox = 2102;  // skip the silence at the ends of songs
inline constexpr int kMatchBeatsBox = 814;      // unattended transitions on the beat
inline constexpr int kTempoChangeUpDown = 816;  // their largest tempo change, percent
}  // namespace mixer

// The tag editor's in-place editor over a cell of the song list.
namespace tags {
inline constexpr int kEditor = 1101;
}  // namespace tags

// The main window's find box, right of the search boxes, and the scan dialog's
// "Add folder..." button.
namespace find {
inline constexpr int kFindBox = 195;
inline constexpr int kAddFolderButton = 705;
}  // namespace find

}  // namespace control
