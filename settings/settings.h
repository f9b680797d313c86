// The panel's settings record, its file beside the class library, and what the load derives.
#pragma once

#include <atomic>
#include <mutex>

#include "os2def.h"

inline constexpr ULONG SHOW_CLOCK = 0x01;
inline constexpr ULONG SHOW_SECONDS = 0x02;
inline constexpr ULONG WATCH_MAIL = 0x10;
inline constexpr ULONG START_READER = 0x20;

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
  // Bytes, in full: a mailbox of 2 GiB or more is followed within a run. The file keeps 32 bits
  // and holds such a size as 0x7FFFFFFF.
  std::atomic<LLONG> mailSeenSize{0};
  // The low 32 bits of the last-write time, which is only compared for equality: two times that
  // differ only above them lie 136 years apart.
  std::atomic<LONG> mailSeenTime{0};
  char mailFile[SETTINGS_TEXT_SIZE] = {};    // guarded by SettingsTextLock
  char mailReader[SETTINGS_TEXT_SIZE] = {};  // guarded by SettingsTextLock
};

extern PanelSettings Settings;
extern std::mutex SettingsTextLock;
extern std::atomic<ULONG> MailStartDelay;
extern std::atomic<bool> ClockWindowShown;

// The class library's path as registered; the load works out the files beside it from it
// (settings/library_files.h) and leaves it as it is. Large enough for any path that the platform
// reports.
inline constexpr int CLASS_FILE_PATH_SIZE = 4096;
extern char ClassFilePath[CLASS_FILE_PATH_SIZE];

void LoadSettings();
// Saves the record; false, said on standard error, when it could not be saved.
bool SaveSettings();

// Back to the state of a freshly loaded library (tests only).
void ResetSettingsForTest();
