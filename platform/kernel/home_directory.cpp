// The platform's home: worked out once, on the main thread at start, because the password
// lookup (getpwuid) keeps its answer in memory of its own that another thread could overwrite,
// and because the update thread reaches the home through the drive map.
#include "kernel/home_directory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <optional>

#include "kernel/doscalls.h"

namespace pmhost {

namespace {

std::mutex g_mutex;
std::optional<std::string> g_home;  // guarded by g_mutex; set: settled

bool IsSet(const char* value) {
  return value != nullptr && *value != '\0';
}

// Called with g_mutex held.
void SettleLocked() {
  const char* home = std::getenv("HOME");
  const char* passwordHome = nullptr;
  if (!IsSet(home)) {
    const passwd* entry = getpwuid(getuid());
    if (entry != nullptr) passwordHome = entry->pw_dir;
  }
  g_home = kernel::PlatformHomeOf(std::getenv("PMSHELL_HOME"), std::getenv("XDG_CONFIG_HOME"), home,
                                  passwordHome);
}

}  // namespace

namespace kernel {

std::string PlatformHomeOf(const char* pmshellHome, const char* xdgConfigHome, const char* home,
                           const char* passwordHome) {
  if (IsSet(pmshellHome)) return pmshellHome;
  if (IsSet(xdgConfigHome)) return std::string(xdgConfigHome) + "/pmshell";
  if (IsSet(home)) return std::string(home) + "/.config/pmshell";
  if (IsSet(passwordHome)) return std::string(passwordHome) + "/.config/pmshell";
  return {};
}

}  // namespace kernel

bool SettleHomeDirectory(std::string* error) {
  std::lock_guard lock(g_mutex);
  SettleLocked();
  if (!g_home->empty()) return true;
  if (error != nullptr) *error = kNoHomeFolder;
  return false;
}

std::string HomeDirectory() {
  std::lock_guard lock(g_mutex);
  if (!g_home) SettleLocked();
  return *g_home;
}

std::string HomeFilePath(std::string_view name) {
  std::string home = HomeDirectory();
  if (home.empty()) return home;
  return home + "/" + std::string(name);
}

}  // namespace pmhost
