// The "~Clock" and "~eMail" pages of the object's settings notebook.
#include "panel/settings_pages.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "controls/controls.h"
#include "mail/mail.h"
#include "panel/help_instance.h"
#include "panel/library_module.h"
#include "panel/panel.h"
#include "render/render.h"
#include "resources/resource_ids.h"
#include "settings/settings.h"

namespace {

// The eMail page's controls that follow its "enable" box; the reader's entry field follows
// "mailreader to start" as well.
constexpr ULONG kMailDependents[] = {ID_MAIL_FILE_LABEL, ID_MAIL_FILE,         ID_MAIL_DELAY_LABEL,
                                     ID_MAIL_DELAY,      ID_MAIL_START_READER, ID_MAIL_LOOP_LABEL,
                                     ID_MAIL_LOOP};
// Room for a number field's text: 15 characters and the zero.
constexpr LONG kNumberTextSize = 16;

void EnableItem(HWND page, ULONG id, bool enable) {
  WinEnableWindow(WinWindowFromID(page, id), enable ? TRUE : FALSE);
}

void SetCheck(HWND page, ULONG id, bool checked) {
  WinSendDlgItemMsg(page, id, BM_SETCHECK, MPFROMSHORT(checked ? 1 : 0), 0);
}

bool IsChecked(HWND page, ULONG id) {
  return WinSendDlgItemMsg(page, id, BM_QUERYCHECK, 0, 0) != 0;
}

void SetFlag(ULONG bit, bool set) {
  if (set) {
    Settings.flags.fetch_or(bit);
  } else {
    Settings.flags.fetch_and(~bit);
  }
}

// What a page shows: the record's values, or the defaults of a record without a file.
ULONG PageFlags(bool defaults) {
  return defaults ? DEFAULT_FLAGS : Settings.flags.load();
}

void RequestFullRepaint() {
  RepaintAllPending.store(1);
}

void EnableMailControls(HWND page, bool watch, bool reader) {
  for (ULONG id : kMailDependents) EnableItem(page, id, watch);
  EnableItem(page, ID_MAIL_READER, watch && reader);
}

void SetNumberText(HWND page, ULONG id, LONG value) {
  char text[kNumberTextSize + 8];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  WinSetDlgItemText(page, id, text);
}

// Decimal as atoi reads it (white space, a sign, the leading digits; 0 without any), but held
// to the range of the setting instead of overflowing.
LONG ReadNumber(HWND page, ULONG id) {
  char text[kNumberTextSize] = {};
  WinQueryDlgItemText(page, id, sizeof text, text);
  const long long value = std::strtoll(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<LONG>(value);
}

// The text of an entry field into a settings text: at most SETTINGS_TEXT_SIZE - 1 characters,
// replaced whole under the lock so that the update thread never reads half of it.
void ReadText(HWND page, ULONG id, char (&setting)[SETTINGS_TEXT_SIZE]) {
  char text[SETTINGS_TEXT_SIZE] = {};
  WinQueryDlgItemText(page, id, sizeof text, text);
  std::lock_guard lock(SettingsTextLock);
  std::memcpy(setting, text, sizeof text);
}

void TakeMailPage(HWND page) {
  ReadText(page, ID_MAIL_FILE, Settings.mailFile);
  Settings.mailDelayMinutes.store(ReadNumber(page, ID_MAIL_DELAY));
  Settings.mailLoopMinutes.store(ReadNumber(page, ID_MAIL_LOOP));
  ReadText(page, ID_MAIL_READER, Settings.mailReader);
  SetFlag(WATCH_MAIL, IsChecked(page, ID_MAIL_ENABLE));
  SetFlag(START_READER, IsChecked(page, ID_MAIL_START_READER));
  // A panel that is not running starts its IMAP watcher at its next attach.
  if (CurrentAttachState.load(std::memory_order_relaxed) == ATTACH_RUNNING) {
    FollowMailboxSettings();
  }
}

void InsertPage(HWND notebook, HMODULE library, ULONG referencePage, ULONG dialogId, PFNWP proc,
                const char* tab, void (*fill)(HWND, bool)) {
  const HWND page = WinLoadDlg(notebook, notebook, proc, library, dialogId, nullptr);
  const MRESULT pageId =
      WinSendMsg(notebook, BKM_INSERTPAGE, MPFROMLONG(referencePage),
                 MPFROM2SHORT(static_cast<SHORT>(BKA_MAJOR | BKA_AUTOPAGESIZE), BKA_PREV));
  if (!pageId) {
    // A page the notebook refused would otherwise stay behind as a stray child window. It is
    // filled first, since its close takes its controls into the settings.
    if (page) {
      fill(page, false);
      WinDestroyWindow(page);
    }
    return;
  }
  WinSendMsg(notebook, BKM_SETPAGEWINDOWHWND, pageId, MPFROMHWND(page));
  WinSendMsg(notebook, BKM_SETTABTEXT, pageId, MPFROMP(tab));
  if (page) fill(page, false);
}

}  // namespace

void AddLumarisSettingsPages(HWND notebook) {
  const HMODULE library = EnsureLibraryModule();
  const MRESULT lastMajor = WinSendMsg(notebook, BKM_QUERYPAGEID, 0,
                                       MPFROM2SHORT(BKA_LAST, static_cast<SHORT>(BKA_MAJOR)));
  InsertPage(notebook, library, LONGFROMMR(lastMajor), ID_CLOCK_PAGE, ClockPageProc, "~Clock",
             FillClockPage);
  InsertPage(notebook, library, LONGFROMMR(lastMajor), ID_MAIL_PAGE, MailPageProc, "~eMail",
             FillMailPage);
  OfferHelpInNotebook(notebook);
}

void FillClockPage(HWND page, bool defaults) {
  const ULONG flags = PageFlags(defaults);
  SetCheck(page, ID_CLOCK_SECONDS, (flags & SHOW_SECONDS) != 0);
  const bool clock = (flags & SHOW_CLOCK) != 0;
  SetCheck(page, ID_CLOCK_ENABLE, clock);
  EnableItem(page, ID_CLOCK_SECONDS, clock);
}

void FillMailPage(HWND page, bool defaults) {
  // The defaults' texts are empty.
  char file[SETTINGS_TEXT_SIZE] = {};
  char reader[SETTINGS_TEXT_SIZE] = {};
  if (!defaults) {
    std::lock_guard lock(SettingsTextLock);
    std::memcpy(file, Settings.mailFile, sizeof file);
    std::memcpy(reader, Settings.mailReader, sizeof reader);
  }
  WinSetDlgItemText(page, ID_MAIL_FILE, file);
  WinSetDlgItemText(page, ID_MAIL_READER, reader);
  SetNumberText(page, ID_MAIL_DELAY,
                defaults ? DEFAULT_MAIL_DELAY_MINUTES : Settings.mailDelayMinutes.load());
  SetNumberText(page, ID_MAIL_LOOP,
                defaults ? DEFAULT_MAIL_LOOP_MINUTES : Settings.mailLoopMinutes.load());
  const ULONG flags = PageFlags(defaults);
  const bool startReader = (flags & START_READER) != 0;
  SetCheck(page, ID_MAIL_START_READER, startReader);
  const bool watch = (flags & WATCH_MAIL) != 0;
  SetCheck(page, ID_MAIL_ENABLE, watch);
  EnableMailControls(page, watch, startReader);
}

MRESULT ClockPageProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CONTROL:
      if (static_cast<ULONG>(SHORT1FROMMP(mp1)) == ID_CLOCK_SECONDS) {
        SetFlag(SHOW_SECONDS, IsChecked(hwnd, ID_CLOCK_SECONDS));
        RequestFullRepaint();
      }
      return 0;
    case WM_COMMAND:
      switch (static_cast<ULONG>(SHORT1FROMMP(mp1))) {
        case ID_CLOCK_DEFAULT:
          FillClockPage(hwnd, true);
          break;
        case ID_CLOCK_UNDO:
          FillClockPage(hwnd, false);
          RequestFullRepaint();
          break;
        case ID_CLOCK_HELP:
          ShowHelpPanel(HELP_PANEL_CLOCK_PAGE);
          break;
        default:
          break;  // Enter and Escape never dismiss a page
      }
      return 0;
    case WM_DESTROY:
      SetFlag(SHOW_CLOCK, IsChecked(hwnd, ID_CLOCK_ENABLE));
      SetFlag(SHOW_SECONDS, IsChecked(hwnd, ID_CLOCK_SECONDS));
      DestroyHelpInstance();
      break;
    default:
      break;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT MailPageProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      WinSendDlgItemMsg(hwnd, ID_MAIL_FILE, EM_SETTEXTLIMIT, MPFROMSHORT(SETTINGS_TEXT_SIZE), 0);
      WinSendDlgItemMsg(hwnd, ID_MAIL_READER, EM_SETTEXTLIMIT, MPFROMSHORT(SETTINGS_TEXT_SIZE), 0);
      FillMailPage(hwnd, false);
      return 0;
    case WM_CONTROL:
      switch (static_cast<ULONG>(SHORT1FROMMP(mp1))) {
        case ID_MAIL_ENABLE:
          EnableMailControls(hwnd, IsChecked(hwnd, ID_MAIL_ENABLE),
                             IsChecked(hwnd, ID_MAIL_START_READER));
          break;
        case ID_MAIL_START_READER:
          EnableItem(hwnd, ID_MAIL_READER, IsChecked(hwnd, ID_MAIL_START_READER));
          break;
        default:
          break;
      }
      return 0;
    case WM_COMMAND:
      switch (static_cast<ULONG>(SHORT1FROMMP(mp1))) {
        case ID_MAIL_DEFAULT:
          FillMailPage(hwnd, true);
          break;
        case ID_MAIL_UNDO:
          FillMailPage(hwnd, false);
          break;
        case ID_MAIL_HELP:
          ShowHelpPanel(HELP_PANEL_MAIL_PAGE);
          break;
        default:
          break;
      }
      return 0;
    case WM_DESTROY:
      TakeMailPage(hwnd);
      break;
    default:
      break;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
