// The panel's settings record and its file beside the class library (settings/library_files.h).
//
// State:
// - `Settings`: LoadSettings fills it on the shell thread at the first attach, before the update
//   thread starts. After that the settings pages (panel/settings_pages.cpp, shell thread) write
//   `flags`, the minutes and the texts; the mail watcher (mail/) writes `mailSeenSize` and
//   `mailSeenTime` on the update thread, and lowers them by one at the detach while that thread
//   is paused. The update thread (the clock's and the mail watcher's steps), the animation
//   thread and the clock window's clicks read the flags and numbers. Each number is an atomic
//   of its own, and no reader relies on two of them changing together. The header fields
//   (signature to recordSize) are written only by the load and read only by the save.
// - `SettingsTextLock` guards `mailFile` and `mailReader`: the eMail page replaces a text whole
//   under it, and every reader copies it out under it, so that no one sees half of an old and
//   half of a new text. It is taken alone: no other lock is held with it.
// - SaveSettings runs on the shell thread while the update thread is paused.
#pragma once

#include <atomic>
#include <mutex>

#include "os2def.h"

inline constexpr ULONG SHOW_CLOCK = 0x01;
inline constexpr ULONG SHOW_SECONDS = 0x02;
inline constexpr ULONG WATCH_MAIL = 0x10;
inline constexpr ULONG START_READER = 0x20;

// The record's values without a settings file, which the pages' "default" buttons show too;
// the texts are empty.
inline constexpr ULONG DEFAULT_FLAGS = SHOW_CLOCK | SHOW_SECONDS;
inline constexpr LONG DEFAULT_MAIL_DELAY_MINUTES = 2;
inline constexpr LONG DEFAULT_MAIL_LOOP_MINUTES = 30;
// The record's minutes against the millisecond count since boot (QSV_MS_COUNT).
inline constexpr ULONG MS_PER_MINUTE = 60000;

inline constexpr int SETTINGS_TEXT_SIZE = 256;
inline constexpr int SETTINGS_FILE_SIZE = 546;

struct PanelSettings {
  char signature[4] = {};
  ULONG version = 0;
  USHORT revision = 0;
  ULONG recordSize = 0;
  std::atomic<ULONG> flags{0};
  std::atomic<LONG> mailDelayMinutes{0};
  std::atomic<LONG> mailLoopMinutes{0};
  // For a mailbox file, bytes, in full: a mailbox of 2 GiB or more is followed within a run. The
  // file keeps 32 bits and holds such a size as 0x7FFFFFFF. (A Maildir folder's and an IMAP
  // mailbox's seen values are told in mail/mail_news.h.)
  std::atomic<LLONG> mailSeenSize{0};
  // For a mailbox file, the low 32 bits of the last-write time, which is only compared for
  // equality: two times that differ only above them lie 136 years apart.
  std::atomic<LONG> mailSeenTime{0};
  char mailFile[SETTINGS_TEXT_SIZE] = {};    // guarded by SettingsTextLock
  char mailReader[SETTINGS_TEXT_SIZE] = {};  // guarded by SettingsTextLock
};

extern PanelSettings Settings;
extern std::mutex SettingsTextLock;

// What the load derives from the record it loaded, for the owners of the two values, which take
// them once, right after the load: `MailStartDelay` (mail/mail.h) and `ClockWindowShown`
// (panel/drawer_placement.h). Later changes of the record reach neither before the library is
// loaded again.
struct LoadedSettings {
  // mailDelayMinutes × MS_PER_MINUTE, wrapping as 32-bit milliseconds like the value it is compared
  // with.
  ULONG mailStartDelay = 0;
  // SHOW_CLOCK or WATCH_MAIL is set.
  bool clockWindowShown = true;
};

// Fills Settings from the settings file of CompanionFiles, or with the defaults.
LoadedSettings LoadSettings();
// Saves the record; false, said on standard error, when it could not be saved.
bool SaveSettings();

// Back to the state of a freshly loaded library (tests only).
void ResetSettingsForTest();
