// A controls test fixture: the test thread has a message queue, dialogs are made from templates
// written in the test, and the dialog procedure keeps every notification and command it hears.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/controls.h"
#include "controls/dialog_template.h"
#include "pm/testing_hooks.h"
#include "pm/win.h"

struct Heard {
  ULONG msg = 0;
  MPARAM mp1 = 0;
  friend bool operator==(const Heard&, const Heard&) = default;
};

inline std::vector<Heard>& HeardLog() {
  static std::vector<Heard> log;
  return log;
}

inline MRESULT RecordingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CONTROL || msg == WM_COMMAND) HeardLog().push_back({msg, mp1});
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

using pmhost::VisibleDialogItem;

inline constexpr ULONG kButton = 3, kStatic = 5, kEntry = 6;

class ControlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
  }

  void TearDown() override {
    for (HWND w : made_) WinDestroyWindow(w);
    pmhost::ProcessPendingMessages();
    HeardLog().clear();
  }

  // A top-level dialog of the given items, 200 x 100 dialog units.
  HWND Dialog(std::vector<pmhost::DialogItemTemplate> items, PFNWP proc = RecordingDlgProc) {
    pmhost::DialogTemplate tmpl;
    tmpl.frame = VisibleDialogItem(1, 100, 0, 0, 0, 200, 100, "test");
    tmpl.items = std::move(items);
    HWND dialog = pmhost::CreateDialogFromTemplate(HWND_DESKTOP, NULLHANDLE, proc, tmpl, nullptr);
    if (dialog) made_.push_back(dialog);
    pmhost::ProcessPendingMessages();
    HeardLog().clear();
    return dialog;
  }

  // A click in the middle of a window.
  static void Click(HWND hwnd) {
    SWP swp;
    WinQueryWindowPos(hwnd, &swp);
    pmhost::InjectButton(hwnd, 1, true, swp.cx / 2, swp.cy / 2);
    pmhost::InjectButton(hwnd, 1, false, swp.cx / 2, swp.cy / 2);
    pmhost::ProcessPendingMessages();
  }

  static void Key(HWND hwnd, USHORT vk, USHORT flags = 0, ULONG utf8 = 0) {
    pmhost::InjectKey(hwnd,
                      static_cast<USHORT>(flags | (vk ? KC_VIRTUALKEY : 0) | (utf8 ? KC_CHAR : 0)),
                      utf8, vk);
    pmhost::ProcessPendingMessages();
  }

  static void Type(HWND hwnd, const char* text) {
    pmhost::InjectText(hwnd, text);
    pmhost::ProcessPendingMessages();
  }

  static std::string Text(HWND hwnd) {
    char buffer[1024];
    WinQueryWindowText(hwnd, sizeof buffer, buffer);
    return buffer;
  }

  std::vector<HWND> made_;
};
