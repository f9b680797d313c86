// The panel's help instance and the current directory around its creation.
#include "panel/help_instance.h"

#include <cctype>
#include <string>

#include "help/helpmgr.h"
#include "kernel/doscalls.h"
#include "panel/library_module.h"
#include "panel/panel.h"
#include "resources/resource_ids.h"
#include "settings/library_files.h"

HWND HelpInstance;

namespace {

constexpr char kHelpTitle[] = "the system Lumaris - online hints";

HWND HelpNotebook;

// The current drive and its directory, given back as a path from the drive's root.
struct CurrentDirectory {
  ULONG drive = 0;
  bool known = false;
  std::string directory;

  static CurrentDirectory Note() {
    CurrentDirectory noted;
    ULONG logical = 0;
    if (DosQueryCurrentDisk(&noted.drive, &logical) != NO_ERROR) return noted;
    char buffer[CLASS_FILE_PATH_SIZE] = {};
    ULONG size = sizeof buffer;
    noted.known = DosQueryCurrentDir(noted.drive, buffer, &size) == NO_ERROR;
    noted.directory = std::string("\\") + buffer;
    return noted;
  }

  void Restore() const {
    if (!known) return;
    DosSetDefaultDisk(drive);
    DosSetCurrentDir(directory.c_str());
  }
};

// The class library's own folder, as it was registered, on the drive that its first letter
// names. A path without a folder changes nothing.
void MakeLibraryDirectoryCurrent() {
  const std::string& folder = CompanionFiles.folder;
  if (folder.size() < 2 || folder[1] != ':') return;
  const int letter = std::tolower(static_cast<unsigned char>(folder[0]));
  if (letter < 'a' || letter > 'z') return;
  DosSetDefaultDisk(static_cast<ULONG>(letter - 'a' + 1));
  DosSetCurrentDir(folder.c_str());
}

bool IsOpen(HWND window) {
  return window && WinIsWindow(NULLHANDLE, window);
}

}  // namespace

void EnsureHelpInstance() {
  if (HelpInstance) return;
  const CurrentDirectory noted = CurrentDirectory::Note();
  MakeLibraryDirectoryCurrent();

  HELPINIT init;
  init.cb = HELPINIT_PLATFORM_SIZE;
  init.ulReturnCode = 0;
  init.pszTutorialName = nullptr;
  init.phtHelpTable = HELPTABLEFROMID(static_cast<USHORT>(HELP_TABLE_ID));
  init.hmodHelpTableModule = EnsureLibraryModule();
  init.hmodAccelActionBarModule = HMODULE{};
  init.idAccelTable = 0;
  init.idActionBar = 0;
  init.pszHelpWindowTitle = kHelpTitle;
  init.fShowPanelId = CMIC_HIDE_PANEL_ID;
  // Named with its folder: should the folder not become current, a file of the same name in
  // whatever folder is current is never taken for it.
  init.pszHelpLibraryName = CompanionFiles.help.c_str();
  const HWND panel = PanelWindow();
  HelpInstance = WinCreateHelpInstance(IsOpen(panel) ? WinQueryAnchorBlock(panel) : HAB{}, &init);
  if (HelpInstance) {
    if (IsOpen(panel)) WinAssociateHelpInstance(HelpInstance, panel);
    if (IsOpen(HelpNotebook)) WinAssociateHelpInstance(HelpInstance, HelpNotebook);
  }
  noted.Restore();
}

void DestroyHelpInstance() {
  if (!HelpInstance) return;
  const HWND panel = PanelWindow();
  if (IsOpen(panel)) WinAssociateHelpInstance(NULLHANDLE, panel);
  WinDestroyHelpInstance(HelpInstance);
  HelpInstance = NULLHANDLE;
}

void ShowHelpPanel(ULONG panel) {
  EnsureHelpInstance();
  if (HelpInstance) WinSendMsg(HelpInstance, HM_DISPLAY_HELP, MPFROMLONG(panel), HM_RESOURCEID);
}

void OfferHelpInNotebook(HWND notebook) {
  HelpNotebook = notebook;
  if (HelpInstance) {
    if (IsOpen(notebook)) WinAssociateHelpInstance(HelpInstance, notebook);
  } else {
    EnsureHelpInstance();
  }
}
