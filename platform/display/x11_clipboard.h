// The X clipboard (the CLIPBOARD selection) of the x11 display. Every X call is made by the
// display thread while it holds the connection (Pump, HandleEvent); other threads only leave a
// request, wake the display thread and wait on this object's own lock. Our own text is answered
// from memory without asking X. Another program's text is asked for as UTF8_STRING and waited
// for at most kWait; texts sent in increments (INCR, for very large selections) are not read.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace pmhost {

class X11Clipboard {
 public:
  static constexpr std::chrono::milliseconds kWait{500};

  // Creates the unmapped window that owns the selection and receives its answers; caller holds
  // the connection. `wake` asks the display thread for a pass (it must not hold this object's
  // lock or wait for the pass).
  X11Clipboard(::Display* display, std::function<void()> wake);
  ~X11Clipboard();  // caller holds the connection

  // The connection broke: the destructor must not call X (see X11Output::lost).
  void Abandon() { window_ = 0; }

  // Any thread but the display thread.
  bool SetText(const std::string& utf8);
  std::string Text();

  // The display thread, holding the connection: carries out what was asked, and takes the
  // events that are the clipboard's (true when `event` was one).
  void Pump();
  bool HandleEvent(const XEvent& event);

 private:
  void Answer(const XSelectionRequestEvent& request);
  std::string ReadReply(const XSelectionEvent& reply);

  ::Display* display_;
  std::function<void()> wake_;
  ::Window window_ = 0;
  Atom clipboard_, targets_, utf8String_, property_, incr_;

  std::mutex lock_;  // guards the fields below; never held while X is called
  std::condition_variable answered_;
  std::string ours_;    // the text we put on the clipboard
  bool owned_ = false;  // we own the selection (until another program takes it)
  bool claimWanted_ = false;
  std::uint64_t asked_ = 0;     // conversions asked for
  std::uint64_t started_ = 0;   // ... of which the display thread has started
  std::uint64_t finished_ = 0;  // ... and answered
  std::string received_;
};

}  // namespace pmhost
