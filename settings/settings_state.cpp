// The settings' module-wide state.
#include <cstring>

#include "settings/library_files.h"
#include "settings/settings.h"

// Defines the single settings object and its text mutex, with a reset that zeroes the object and
// empties the class file path.
PanelSettings Settings;
std::mutex SettingsTextLock;

void ResetSettingsForTest() {
  std::memset(Settings.signature, 0, sizeof Settings.signature);
  Settings.version = 0;
  Settings.revision = 0;
  Settings.recordSize = 0;
  Settings.flags.store(0);
  Settings.mailDelayMinutes.store(0);
  Settings.mailLoopMinutes.store(0);
  Settings.mailSeenSize.store(0);
  Settings.mailSeenTime.store(0);
  {
    // The mail buffers are plain bytes, so clearing them takes the lock.
    std::lock_guard<std::mutex> lock(SettingsTextLock);
    std::memset(Settings.mailFile, 0, sizeof Settings.mailFile);
    std::memset(Settings.mailReader, 0, sizeof Settings.mailReader);
  }
  SetClassFilePath("");
}
