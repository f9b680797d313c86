/*
 * Shares text with other X programs by owning the CLIPBOARD selection or asking its owner to
 * convert it. SetText and Text leave a request under the lock and wake the display thread, whose
 * Pump makes the X calls. HandleEvent then serves other programs, notes the loss of ownership, or
 * stores a reply and releases the waiting readers.
 */
#include "display/x11_clipboard.h"

#include <X11/Xatom.h>

#include <vector>

#include "kernel/utf8.h"

namespace pmhost {
namespace {

// XGetWindowProperty counts its length in 4-byte units, so this is 1048576 of them.
constexpr long kMaxTextLongs = 4 * 1024 * 1024 / 4;  // reads at most 4 MiB of text

}  // namespace

X11Clipboard::X11Clipboard(::Display* display, std::function<void()> wake)
    : display_(display), wake_(std::move(wake)) {
  window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
  clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
  targets_ = XInternAtom(display_, "TARGETS", False);
  utf8String_ = XInternAtom(display_, "UTF8_STRING", False);
  property_ = XInternAtom(display_, "PMSHELL_CLIPBOARD", False);
  incr_ = XInternAtom(display_, "INCR", False);
}

X11Clipboard::~X11Clipboard() {
  // The window is 0 after Abandon, which keeps this from calling X on a broken connection.
  if (window_ != 0) XDestroyWindow(display_, window_);
}

bool X11Clipboard::SetText(const std::string& utf8) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    ours_ = utf8;
    owned_ = true;
    claimWanted_ = true;
  }
  // Called after the lock is released, with the request already stored for the pass to find.
  wake_();
  return true;
}

std::string X11Clipboard::Text() {
  std::unique_lock<std::mutex> guard(lock_);
  if (owned_) return ours_;
  // The number is this caller's ticket. If two callers draw 5 and 6 before a pass, one conversion
  // serves both: its reply sets finished_ to 6, which satisfies each wait.
  std::uint64_t mine = ++asked_;
  guard.unlock();
  wake_();
  guard.lock();
  // Bounded: a program that owns the clipboard and never answers costs us kWait, not a hang.
  if (!answered_.wait_for(guard, kWait, [&] { return finished_ >= mine; })) return {};
  return received_;
}

// Takes the requests under the lock and makes the X calls after releasing it. A claim goes before
// a conversion.
void X11Clipboard::Pump() {
  bool claim;
  std::uint64_t convert;
  {
    std::lock_guard<std::mutex> guard(lock_);
    claim = claimWanted_;
    claimWanted_ = false;
    convert = asked_ > started_ ? asked_ : 0;
    if (convert != 0) started_ = asked_;
  }
  if (claim) {
    XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
    // Setting the owner reports no failure, so the server is asked who owns the selection. If it
    // is not this window, Text goes back to asking the owner.
    if (XGetSelectionOwner(display_, clipboard_) != window_) {
      std::lock_guard<std::mutex> guard(lock_);
      owned_ = false;
    }
  }
  if (convert != 0) {
    // Removes what an earlier reply may have left, so that it cannot be taken for the new one.
    XDeleteProperty(display_, window_, property_);
    XConvertSelection(display_, clipboard_, utf8String_, property_, window_, CurrentTime);
  }
}

bool X11Clipboard::HandleEvent(const XEvent& event) {
  switch (event.type) {
    case SelectionRequest:
      if (event.xselectionrequest.owner != window_) return false;
      Answer(event.xselectionrequest);
      return true;
    case SelectionClear:
      if (event.xselectionclear.window != window_) return false;
      {
        std::lock_guard<std::mutex> guard(lock_);
        owned_ = false;
      }
      return true;
    case SelectionNotify: {
      if (event.xselection.requestor != window_) return false;
      // Read before locking, because it calls X. A refused conversion gives an empty text and
      // still releases the readers, without the full wait.
      std::string text = ReadReply(event.xselection);
      std::lock_guard<std::mutex> guard(lock_);
      received_ = std::move(text);
      finished_ = started_;
      answered_.notify_all();
      return true;
    }
    default:
      return false;
  }
}

// Works on a copy of the text, so another thread may replace it meanwhile. A reply is sent in
// every case; one with no property tells the requestor that it was refused.
void X11Clipboard::Answer(const XSelectionRequestEvent& request) {
  std::string text;
  bool owned;
  {
    std::lock_guard<std::mutex> guard(lock_);
    text = ours_;
    owned = owned_;
  }
  // A requestor of the old kind names no property: the answer goes into the target's name.
  Atom property = request.property != None ? request.property : request.target;
  if (!owned) {
    property = None;
  } else if (request.target == targets_) {
    // Xlib takes 32-bit format data as an array of longs, which is how Atom is stored.
    Atom offered[] = {targets_, utf8String_, XA_STRING};
    XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(offered), 3);
  } else if (request.target == utf8String_ || request.target == XA_STRING) {
    if (request.target == XA_STRING) text = utf8::ToLatin1(text);  // STRING is Latin-1
    XChangeProperty(display_, request.requestor, property, request.target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
  } else {
    property = None;  // a form we do not offer
  }
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.property = property;
  reply.xselection.time = request.time;
  XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
}

std::string X11Clipboard::ReadReply(const XSelectionEvent& reply) {
  if (reply.property == None) return {};  // nobody owns the clipboard, or it holds no text
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The True argument deletes the property once it has been read to its end.
  if (XGetWindowProperty(display_, window_, reply.property, 0, kMaxTextLongs, True, AnyPropertyType,
                         &type, &format, &count, &after, &data) != Success) {
    return {};
  }
  std::string text;
  // Format 8 makes count a number of bytes. An INCR reply only announces a transfer in pieces, so
  // it yields an empty text.
  if (data != nullptr && format == 8 && type != incr_) {
    text.assign(reinterpret_cast<const char*>(data), count);
    // An owner may answer with STRING although UTF8_STRING was asked for.
    if (type == XA_STRING) text = utf8::FromLatin1(text);
  }
  if (data != nullptr) XFree(data);
  return text;
}

}  // namespace pmhost
