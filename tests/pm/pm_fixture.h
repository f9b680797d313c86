// A window-manager test fixture: the test thread has a message queue, windows made through the
// fixture are destroyed after the test, and a recording window procedure keeps, per window,
// the messages that it received.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "gpi/gpi.h"
#include "pm/win.h"

struct Received {
  HWND hwnd;
  ULONG msg = 0;
  MPARAM mp1 = 0;
  MPARAM mp2 = 0;
  friend bool operator==(const Received&, const Received&) = default;
};

inline void PrintTo(const Received& r, std::ostream* os) {
  *os << "{hwnd " << std::hex << r.hwnd.value << ", msg 0x" << r.msg << ", mp1 0x" << r.mp1
      << ", mp2 0x" << r.mp2 << std::dec << "}";
}

class MessageLog {
 public:
  static MessageLog& Instance() {
    static MessageLog log;
    return log;
  }
  void Add(const Received& r) {
    std::lock_guard<std::mutex> guard(lock_);
    all_.push_back(r);
  }
  // Every message since the last call, optionally only the given kinds.
  std::vector<Received> Take(std::vector<ULONG> only = {}) {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<Received> out;
    for (const Received& r : all_) {
      if (only.empty() || std::find(only.begin(), only.end(), r.msg) != only.end()) {
        out.push_back(r);
      }
    }
    all_.clear();
    return out;
  }

 private:
  std::mutex lock_;
  std::vector<Received> all_;
};

// Records every message, paints the window with the colour index kept in its QWL_USER word
// (when one was set), and leaves everything else to the default procedure.
inline MRESULT RecordingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  MessageLog::Instance().Add({hwnd, msg, mp1, mp2});
  if (msg == WM_PAINT) {
    RECTL paint;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &paint);
    if (void* colour = WinQueryWindowPtr(hwnd, QWL_USER)) {
      WinFillRect(hps, &paint, static_cast<LONG>(reinterpret_cast<std::intptr_t>(colour)) - 100);
    }
    WinEndPaint(hps);
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

inline constexpr const char* kRecordingClass = "TestRecording";

class PmTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, kRecordingClass, RecordingProc, 0, 0);
  }

  void TearDown() override {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) WinDestroyWindow(*it);
    pmhost::ProcessPendingMessages();
    MessageLog::Instance().Take();
  }

  // A recording window; `colour` is the colour index that its paint fills with, if any.
  HWND Make(HWND parent, LONG x, LONG y, LONG cx, LONG cy, ULONG id = 0, ULONG style = WS_VISIBLE,
            LONG colour = kNoColour) {
    HWND hwnd = WinCreateWindow(parent, kRecordingClass, "", style, x, y, cx, cy, parent, HWND_TOP,
                                id, nullptr, nullptr);
    if (colour != kNoColour) {
      WinSetWindowPtr(hwnd, QWL_USER, reinterpret_cast<void*>(std::intptr_t{colour} + 100));
    }
    if (parent == HWND_DESKTOP) made_.push_back(hwnd);
    return hwnd;
  }

  static constexpr LONG kNoColour = -1000;
  std::vector<HWND> made_;
};
