// Where the swap file is: the SWAPPATH line of the boot drive's CONFIG.SYS, or, on a machine
// without one, the kernel's own swap file.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "kernel/doscalls.h"
#include "metrics/metrics.h"
#include "metrics/swap_file.h"

namespace {

constexpr char SWAP_FILE_NAME[] = "\\swapper.dat";
// The longest SWAPPATH directory whose swap file path still fits SwapFilePath.
constexpr std::size_t MAX_SWAP_DIRECTORY = SWAP_PATH_SIZE - sizeof SWAP_FILE_NAME;

enum class FileText { Read, Missing, Unreadable };

// Reads the whole file into a zero-terminated buffer.
FileText ReadWholeFile(const char* path, std::unique_ptr<char[]>* text) {
  FILESTATUS3L status;
  if (DosQueryPathInfo(path, FIL_STANDARDL, &status, sizeof status) != NO_ERROR) {
    return FileText::Missing;
  }
  const ULLONG size = status.cbFile;
  text->reset(new (std::nothrow) char[size + 1]);
  if (!*text) return FileText::Unreadable;

  HFILE file;
  ULONG action = 0;
  if (DosOpen(path, &file, &action, 0, 0, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
              OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR) {
    return FileText::Unreadable;
  }
  ULLONG total = 0;
  while (total < size) {
    const ULONG chunk = static_cast<ULONG>(std::min<ULLONG>(size - total, 1u << 30));
    ULONG got = 0;
    if (DosRead(file, text->get() + total, chunk, &got) != NO_ERROR || got == 0) break;
    total += got;
  }
  DosClose(file);
  if (total != size) return FileText::Unreadable;
  (*text)[size] = '\0';
  return FileText::Read;
}

bool IsBlank(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Reads "<directory> <kilobytes>" as "%s %d" would: the directory is the first run of non-blank
// characters, the number is optional. Returns false when there is no word at all or when the
// swap file's path would not fit.
bool ReadSwapPathWords(const char* text, std::string* directory, long* kilobytes) {
  while (IsBlank(*text)) ++text;
  const char* word = text;
  while (*text != '\0' && !IsBlank(*text)) ++text;
  directory->assign(word, text);
  if (directory->size() > MAX_SWAP_DIRECTORY) return false;

  *kilobytes = 0;
  while (IsBlank(*text)) ++text;
  char* end = nullptr;
  const long long number = std::strtoll(text, &end, 10);
  if (end != text) *kilobytes = static_cast<long>(std::clamp<long long>(number, INT_MIN, INT_MAX));
  return true;
}

// Applies the SWAPPATH setting of a CONFIG.SYS text (which it lower-cases in place).
void ParseConfigText(char* text) {
  for (char* c = text; *c != '\0'; ++c) {
    if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
  }
  // The first occurrence counts wherever it stands, also in a comment or inside a longer word,
  // and its equals sign may stand on a later line.
  const char* keyword = std::strstr(text, "swappath");
  if (keyword == nullptr) return;
  const char* equals = std::strchr(keyword, '=');
  if (equals == nullptr) return;

  std::string directory;
  long kilobytes = 0;
  if (!ReadSwapPathWords(equals + 1, &directory, &kilobytes)) return;
  // The directory is taken as it stands: one ending in a backslash gives two in a row.
  std::snprintf(SwapFilePath, sizeof SwapFilePath, "%s%s", directory.c_str(), SWAP_FILE_NAME);
  SwapMinFree = static_cast<LLONG>(kilobytes) * 1024;
  SwapDriveNumber = SwapFilePath[0] - 'a' + 1;
}

// The kernel's swap file stands in for a missing CONFIG.SYS; the kernel keeps no reserve.
void UseKernelSwapFile() {
  std::string path;
  if (!pmhost::QueryKernelSwapFile(&path) || path.empty() || path.size() >= SWAP_PATH_SIZE) {
    return;
  }
  std::memcpy(SwapFilePath, path.c_str(), path.size() + 1);
  SwapMinFree = 0;
  SwapDriveNumber = std::tolower(static_cast<unsigned char>(path[0])) - 'a' + 1;
}

}  // namespace

void ReadSwapPath() {
  ULONG bootDrive = 0;
  if (DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &bootDrive, sizeof bootDrive) != NO_ERROR) {
    return;
  }
  SwapDriveNumber = static_cast<LONG>(bootDrive);

  char configPath[16];
  std::snprintf(configPath, sizeof configPath, "%c:\\config.sys",
                static_cast<char>('a' + SwapDriveNumber - 1));
  std::unique_ptr<char[]> text;
  switch (ReadWholeFile(configPath, &text)) {
    case FileText::Read:
      ParseConfigText(text.get());
      break;
    case FileText::Missing:
      UseKernelSwapFile();
      break;
    case FileText::Unreadable:
      return;
  }
  UpdateSwapFileSize();
}
