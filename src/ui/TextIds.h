// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The text identifiers: one table of the numbered texts the program reads from a language
// pack (LanguagePack::text), grouped by the window that shows them. The numbers are those
// of the string tables the language packs hold (lang/<language>/texts.txt), so their
// values never change. The characters a text is read with stay at the call site, beside
// the buffer they fill; lang/mkpack.py checks every read against every pack. Constants
// only, any thread.
namespace text {

// Shared by the windows: the caption of every message box and the standard buttons.
inline constexpr int kCaption = 902;  // "Mixtrel"
inline constexpr int kOk = 918;
inline constexpr int kCancel = 919;
inline constexpr int kHelp = 920;

// The pack's language: Qt's own dialogs and the number formats follow it.
namespace language {
inline constexpr int kLocaleName = 3150;        // "de"
inline constexpr int kDecimalSeparator = 3119;  // one character, "." in English
}  // namespace language

// The help viewer.
namespace help {
inline constexpr int kFileName = 921;      // the pack's help file, "mxl_e.hlp"
inline constexpr int kFileMissing = 3160;  // a help file that cannot be read; %1 its name
}  // namespace help

// Files that cannot be written: the library, mxl.ini, a song's tag, and the reasons by errno.
namespace files {
inline constexpr int kNotWritable = 2300;    // %1 the file
inline constexpr int kTagNotWritten = 2301;  // %1 the song's file
inline constexpr int kReadOnlyMark = 2302;   // " (read-only)" after the main window's title
inline constexpr int kWriteFailed = 3112;    // %1 the file, %2 one of the reasons below
inline constexpr int kDiskFull = 3113;       // ENOSPC
inline constexpr int kQuotaUsedUp = 3114;    // EDQUOT
inline constexpr int kReadOnlyDisk = 3115;   // EROFS
inline constexpr int kNotAllowed = 3116;     // EACCES, EPERM
inline constexpr int kDiskError = 3117;      // EIO
inline constexpr int kOtherError = 3118;     // any other errno; %1 its number
}  // namespace files

// The main window: its title, and the notice after a setting that needs a restart.
namespace mainwindow {
inline constexpr int kTitle = 900;          // "Mixtrel (Alpha 4) ", the song count follows
inline constexpr int kSongCount = 3100;     // " Songs" after the count
inline constexpr int kRestartNotice = 901;  // the language or sound devices take effect next time
}  // namespace mainwindow

// The song list's column headers, shared with the tag editor and the printed list.
namespace songlist {
inline constexpr int kArtistHeader = 910;
inline constexpr int kSongHeader = 911;
inline constexpr int kGenreHeader = 912;
inline constexpr int kYearHeader = 913;
}  // namespace songlist

// The song list's columns of the analysis store, switched in the View menu (161 to 163).
namespace songcolumns {
inline constexpr int kLengthHeader = 3410;    // "Length", m:ss
inline constexpr int kLoudnessHeader = 3411;  // "Loudness", integrated
inline constexpr int kBpmHeader = 3412;       // "BPM"
inline constexpr int kLoudnessUnit = 3413;    // "LUFS", after the loudness's number
}  // namespace songcolumns

// The printed song list.
namespace print {
inline constexpr int kSortedHeader = 3300;  // the page's header line; %1 the sort column's header
inline constexpr int kPageNumber = 3301;    // "Page %1 of %2"
inline constexpr int kSongList = 3302;      // the document's name, and the header line when unsorted
inline constexpr int kFailed = 3303;        // the message when nothing could be printed
}  // namespace print

// The tag editor.
namespace tags {
inline constexpr int kTitle = 3101;
}  // namespace tags

// The playlist window: title, buttons, file filters and the marks of unplayable entries.
namespace playlist {
inline constexpr int kTitle = 3102;
inline constexpr int kStart = 3103;
inline constexpr int kSave = 922;
inline constexpr int kClose = 3250;
inline constexpr int kOwnFormat = 3105;      // "Mixtrel Playlist" (*.mxp)
inline constexpr int kM3uFormat = 3106;      // "Winamp Playlist" (*.m3u)
inline constexpr int kNotInLibrary = 2101;   // the song is not in the library
}  // namespace playlist

// The sound device dialog: the rows' labels and the devices' status lines.
namespace devices {
inline constexpr int kSingleDevice = 915;  // the one device's row
inline constexpr int kMainOutput = 916;
inline constexpr int kPrelisten = 917;     // the pre-listening (headphones) row
inline constexpr int kDeckRow = 3104;      // one device per deck: "Player %1", the row's number
inline constexpr int kLatency = 2803;      // %1 the row's label, %2 milliseconds, %3 underruns
inline constexpr int kWaiting = 2804;      // %1 the row's label
}  // namespace devices

// The sound notice in front of the main window's title.
namespace sound {
inline constexpr int kServerLost = 2800;
inline constexpr int kDeviceLost = 2801;
inline constexpr int kFellBack = 2802;  // a device did not come back; the default output plays
}  // namespace sound

// The library scan dialog: its counts and the steps of writing the library.
namespace scan {
inline constexpr int kFolderCount = 3110;  // "%1 folders, %2 songs"
inline constexpr int kTestedCount = 3111;  // "%1 / %2 songs"
inline constexpr int kBuildingIndexes = 3107;
inline constexpr int kSorting = 3108;
inline constexpr int kWritingFiles = 3109;
}  // namespace scan

// The mixer's record button, its format menu and its messages.
namespace record {
inline constexpr int kButton = 2600;       // "Record mix"
inline constexpr int kDiskFull = 2601;     // the recording stopped
inline constexpr int kBehind = 2602;       // the recording stopped: the disk was too slow
inline constexpr int kCannotStart = 2603;
inline constexpr int kFlac = 2604;         // the format menu's entries
inline constexpr int kWav = 2605;
inline constexpr int kMegabytes = 2606;    // "MB" after the recording's size
}  // namespace record

// Even loudness and the song analysis: the main window's progress, the mixer's loudness
// row, the deck's gain.
namespace loudness {
inline constexpr int kAnalysing = 3440;    // "Analysing songs: %1 of %2"
inline constexpr int kEven = 3441;         // the mixer's check box
inline constexpr int kTarget = 3442;       // the target's label
inline constexpr int kLufs = 3443;         // the target's unit
inline constexpr int kFadeEnd = 3444;      // the mixer's check box for the end at a fade-out
inline constexpr int kLu = 3445;           // the fade drop's unit
inline constexpr int kDecibels = 3446;     // the deck's gain unit
}  // namespace loudness

// The deck window's words, its title and its message for a song it cannot load.
namespace deck {
inline constexpr int kLoad = 914;
inline constexpr int kTime = 3000;
inline constexpr int kPitch = 3001;
inline constexpr int kNoSong = 3002;
inline constexpr int kZero = 3003;
inline constexpr int kFirstStatus = 3004;  // the status words 3004-3010 follow in DeckState's order
inline constexpr int kCue = 3011;
inline constexpr int kCueLoad = 3012;
inline constexpr int kAux = 3013;
inline constexpr int kHead = 3014;
inline constexpr int kTitle = 3015;        // "Player %1", the deck's number
// Tempo and beat sync.
inline constexpr int kSync = 3450;          // the Sync button
inline constexpr int kTempo = 3451;         // "%1 BPM", the tempo at the deck's pitch
inline constexpr int kSyncOutOfRange = 3452;
inline constexpr int kSyncNoGrid = 3453;
}  // namespace deck

// The find box over the song list, and the scan dialog's own folders.
namespace find {
inline constexpr int kShownOfTotal = 3400;  // "%1 of %2 songs": the title while the find box filters
inline constexpr int kNoSong = 3401;        // "no song": a find that finds nothing
inline constexpr int kPlaceholder = 3402;   // the empty find box's hint, "Find (Ctrl+F)"
inline constexpr int kChooseFolder = 3403;  // the title of the scan dialog's folder chooser
}  // namespace find

// A song's tag written in part, or not at all because the written bytes did not read back
// as meant (%1 the song's file).
namespace songtags {
inline constexpr int kId3v1Only = 3170;
inline constexpr int kCheckFailed = 3171;
}  // namespace songtags

// --- At the desk: files named with the reason they cannot be read or created ----------
// A file that cannot be read or played, and why (by errno, see ui/lang/ReadMessages.h).
namespace reading {
inline constexpr int kSongNotPlayable = 3700;   // the deck's warning; %1 the file, %2 a reason
inline constexpr int kNotThere = 3701;          // ENOENT, ENOTDIR
inline constexpr int kMayNotRead = 3702;        // EACCES, EPERM
inline constexpr int kNotDecodable = 3703;      // the file opens, but holds no sound to decode
inline constexpr int kIsFolder = 3704;          // EISDIR
inline constexpr int kReadError = 3705;         // EIO
inline constexpr int kOtherError = 3706;        // any other errno; %1 its number
inline constexpr int kEntryPassedOver = 3707;   // a playlist entry's mark; %1 the file, %2 a reason
}  // namespace reading

// The record mix's file: one that cannot be created, a take that stopped, no main output.
namespace recordfile {
inline constexpr int kCannotCreate = 3710;  // %1 the file, %2 a reason (ui/lang/WriteMessages.h)
inline constexpr int kStopped = 3711;       // %1 the file, %2 why
inline constexpr int kTooSlow = 3712;       // why: the writer fell behind
inline constexpr int kNoMainOutput = 3713;
}  // namespace recordfile

// Closing a changed playlist: the question and its Discard button (Save is 922, Cancel 919).
namespace playlistclose {
inline constexpr int kQuestion = 3720;
inline constexpr int kDiscard = 3721;
}  // namespace playlistclose

// Key lock: the deck window's switch.
namespace keylock {
inline constexpr int kButton = 3430;
}  // namespace keylock

}  // namespace text
