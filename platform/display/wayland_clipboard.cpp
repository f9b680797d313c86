/*
 * Carries text between the platform and other Wayland clients. For incoming text, an offer is
 * announced, collects its type names and then either becomes the selection or is destroyed;
 * Receive() opens a pipe to it and ReadOffer() drains that pipe. For outgoing text, SetText()
 * keeps a copy and announces a source, and Send() writes the copy whenever a client asks.
 * ReadOffer() touches no members, which lets it run without the connection lock.
 */
#include "display/wayland_clipboard.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace pmhost {
namespace {

// The names other programs know UTF-8 text by; the first is the one asked for.
constexpr const char* kTextTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain"};
// A reader that stops reading does not hold the display thread longer than this.
constexpr int kWriteTimeoutMs = 1000;
// More than any text field holds; a larger clipboard is cut here.
constexpr std::size_t kMaxText = 1 << 20;

// Never negative, because poll() takes a negative timeout as no limit.
int RemainingMs(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<long long>(0, left.count()));
}

void WriteAll(int fd, const std::string& text) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteTimeoutMs);
  // A blocking write of more than the pipe holds would wait for the reader without regard to the
  // deadline.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    // A full pipe or an interrupted call goes on to poll(); another error ends the writing.
    if (n < 0 && errno != EAGAIN && errno != EINTR) return;
    pollfd p{fd, POLLOUT, 0};
    int ms = RemainingMs(deadline);
    // When time runs out or poll() fails, the rest of the text is dropped.
    if (ms == 0 || poll(&p, 1, ms) <= 0) return;
  }
}

void Ignore() {}

}  // namespace

// Without a manager or a seat, device_ stays null: SetText() then refuses and Receive() finds no
// text.
WaylandClipboard::WaylandClipboard(wl_display* display, wl_data_device_manager* manager,
                                   wl_seat* seat)
    : display_(display), manager_(manager) {
  if (manager == nullptr || seat == nullptr) return;
  device_ = wl_data_device_manager_get_data_device(manager, seat);
  // Only new offers and selection changes matter here; the four entries between them belong to
  // drag and drop.
  static const wl_data_device_listener listener{
      DataOffer,
      [](void*, wl_data_device*, std::uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t,
         wl_data_offer*) { Ignore(); },
      [](void*, wl_data_device*) { Ignore(); },
      [](void*, wl_data_device*, std::uint32_t, wl_fixed_t, wl_fixed_t) { Ignore(); },
      [](void*, wl_data_device*) { Ignore(); },
      Selection};
  wl_data_device_add_listener(device_, &listener, this);
}

// The objects made through the device go before it, and the display must still be connected at
// this point.
WaylandClipboard::~WaylandClipboard() {
  for (Offer& o : offers_) wl_data_offer_destroy(o.offer);
  if (selection_ != nullptr) wl_data_offer_destroy(selection_);
  if (source_ != nullptr) wl_data_source_destroy(source_);
  if (device_ != nullptr) wl_data_device_release(device_);
}

// The type names follow as events on the offer itself, so its listener has to be set before
// further events are dispatched.
void WaylandClipboard::DataOffer(void* data, wl_data_device*, wl_data_offer* offer) {
  auto* c = static_cast<WaylandClipboard*>(data);
  c->offers_.push_back(Offer{offer, {}});
  static const wl_data_offer_listener listener{
      OfferType, [](void*, wl_data_offer*, std::uint32_t) { Ignore(); },
      [](void*, wl_data_offer*, std::uint32_t) { Ignore(); }};
  wl_data_offer_add_listener(offer, &listener, c);
}

void WaylandClipboard::OfferType(void* data, wl_data_offer* offer, const char* type) {
  auto* c = static_cast<WaylandClipboard*>(data);
  for (Offer& o : c->offers_) {
    if (o.offer == offer) o.types.emplace_back(type);
  }
}

// The compositor sends this after the offer's types, or with a null offer when the clipboard is
// empty. A null offer matches no entry, so selection_ stays null.
void WaylandClipboard::Selection(void* data, wl_data_device*, wl_data_offer* offer) {
  auto* c = static_cast<WaylandClipboard*>(data);
  if (c->selection_ != nullptr && c->selection_ != offer) wl_data_offer_destroy(c->selection_);
  c->selection_ = nullptr;
  // Only an offer with text is kept; any other is of no use to the platform.
  auto it = std::find_if(c->offers_.begin(), c->offers_.end(),
                         [offer](const Offer& o) { return o.offer == offer; });
  if (it == c->offers_.end()) return;
  // Only the first name is looked for, because Receive() asks for exactly that type.
  bool text = std::any_of(it->types.begin(), it->types.end(),
                          [](const std::string& t) { return t == kTextTypes[0]; });
  // The entry holding the types is gone after this, which is why `text` was worked out first.
  c->offers_.erase(it);
  if (text) {
    c->selection_ = offer;
  } else {
    wl_data_offer_destroy(offer);
  }
}

bool WaylandClipboard::SetText(const std::string& utf8, std::uint32_t serial) {
  if (device_ == nullptr || serial == 0) return false;
  // Replaces our earlier source; no cancel event will arrive for it once it is destroyed.
  if (source_ != nullptr) wl_data_source_destroy(source_);
  source_ = wl_data_device_manager_create_data_source(manager_);
  static const wl_data_source_listener listener{
      [](void*, wl_data_source*, const char*) { Ignore(); },
      Send,
      Cancelled,
      [](void*, wl_data_source*) { Ignore(); },
      [](void*, wl_data_source*) { Ignore(); },
      [](void*, wl_data_source*, std::uint32_t) { Ignore(); }};
  wl_data_source_add_listener(source_, &listener, this);
  // The types are declared before the source becomes the selection, so that other clients see them
  // with the offer.
  for (const char* type : kTextTypes) wl_data_source_offer(source_, type);
  text_ = utf8;
  wl_data_device_set_selection(device_, source_, serial);
  // Requests are only queued until flushed.
  wl_display_flush(display_);
  return true;
}

// The same UTF-8 bytes serve every offered type. Closing the descriptor gives the reader its end
// of file.
void WaylandClipboard::Send(void* data, wl_data_source*, const char*, std::int32_t fd) {
  WriteAll(fd, static_cast<WaylandClipboard*>(data)->text_);
  close(fd);
}

// Another client's text has replaced ours. With source_ null, Receive() turns to selection_ again.
void WaylandClipboard::Cancelled(void* data, wl_data_source* source) {
  auto* c = static_cast<WaylandClipboard*>(data);
  wl_data_source_destroy(source);
  if (c->source_ == source) c->source_ = nullptr;
}

// Our own text skips the pipe: Send() would have to run from event dispatch while the caller waits
// for its data.
int WaylandClipboard::Receive(std::string* own, bool* isOwn) {
  *isOwn = source_ != nullptr;
  if (*isOwn) {
    *own = text_;
    return -1;
  }
  if (selection_ == nullptr) return -1;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  wl_data_offer_receive(selection_, kTextTypes[0], fds[1]);
  // The library sends a duplicate of the descriptor. Were our write end left open, the reader
  // would never see the end of the pipe.
  close(fds[1]);
  // The request has to leave before the caller starts waiting for the answer.
  wl_display_flush(display_);
  return fds[0];
}

// Returns what has arrived when the pipe ends, fails or runs out of time, so the text may be
// partial. A descriptor of -1 gives an empty string.
std::string WaylandClipboard::ReadOffer(int fd, int timeoutMs) {
  std::string text;
  if (fd < 0) return text;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  char chunk[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    int ms = RemainingMs(deadline);
    if (ms == 0 || poll(&p, 1, ms) <= 0) break;
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
    // Checked after a whole chunk is added, so the text can exceed the limit by up to 4095 bytes.
    if (text.size() >= kMaxText) break;
  }
  close(fd);
  return text;
}

}  // namespace pmhost
