// The clipboard on a Wayland compositor, through the seat's data device: UTF-8 text both ways.
// Offering text needs the serial of the user's latest input; the compositor tells only the
// client with the keyboard focus what the clipboard holds. Used under the driver's connection
// lock; reading the text happens outside it (ReadOffer).
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pmhost {

class WaylandClipboard {
 public:
  WaylandClipboard(wl_display* display, wl_data_device_manager* manager, wl_seat* seat);
  ~WaylandClipboard();
  WaylandClipboard(const WaylandClipboard&) = delete;
  WaylandClipboard& operator=(const WaylandClipboard&) = delete;

  // Makes `utf8` the clipboard's text, as of the input with `serial`; false without a data
  // device or any input yet.
  bool SetText(const std::string& utf8, std::uint32_t serial);
  // Starts reading the clipboard: our own text is given at once in *own (true); another
  // client's comes through the returned pipe (-1 when the clipboard holds no text).
  int Receive(std::string* own, bool* isOwn);
  // Reads a pipe from Receive() to its end, for at most `timeoutMs`; closes it.
  static std::string ReadOffer(int fd, int timeoutMs);

 private:
  struct Offer {
    wl_data_offer* offer = nullptr;
    std::vector<std::string> types;
  };
  static void DataOffer(void* data, wl_data_device* device, wl_data_offer* offer);
  static void Selection(void* data, wl_data_device* device, wl_data_offer* offer);
  static void OfferType(void* data, wl_data_offer* offer, const char* type);
  static void Send(void* data, wl_data_source* source, const char* type, std::int32_t fd);
  static void Cancelled(void* data, wl_data_source* source);
  void Forget(wl_data_offer* offer);

  wl_display* display_;
  wl_data_device_manager* manager_;
  wl_data_device* device_ = nullptr;
  std::vector<Offer> offers_;  // announced, not yet the selection or dropped
  wl_data_offer* selection_ = nullptr;
  wl_data_source* source_ = nullptr;
  std::string text_;  // what our source offers
};

}  // namespace pmhost
