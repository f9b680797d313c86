/*
 * Connects to the compositor, binds the globals the driver needs and keeps a list of outputs with
 * their places and sizes. Registry events fill the members through Global(), and output events
 * then update each entry and set outputsChanged. Positions arrive with y growing downward;
 * DesktopArea() turns them into one desktop with a lower-left origin, and Monitors() and
 * OutputFor() build on it. Output pointers handed out hold only until GlobalRemove() erases the
 * entry.
 */
#include "display/wayland_connection.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "relative-pointer-unstable-v1-client.h"
#include "wlr-layer-shell-unstable-v1-client.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-output-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace pmhost {
namespace {

void OutputGeometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t,
                    std::int32_t, std::int32_t, const char*, const char*, std::int32_t) {
  auto* o = static_cast<WaylandOutput*>(data);
  // Once the logical output protocol has given a place, it wins over this one, whichever event
  // comes first.
  if (o->logicalKnown) return;
  o->x = x;
  o->y = y;
}

void OutputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width,
                std::int32_t height, std::int32_t) {
  auto* o = static_cast<WaylandOutput*>(data);
  // Modes the output merely supports are announced too, and would overwrite the current size.
  if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
  o->modeWidth = width;
  o->modeHeight = height;
}

// An output's properties change together (a new mode with a new scale, say) and take effect at
// its done event: only then are the surfaces on it placed and drawn anew.
void OutputDone(void* data, wl_output*) {
  auto* o = static_cast<WaylandOutput*>(data);
  o->connection->outputsChanged = true;
  if (o->logicalKnown) return;
  // Without a logical size, the mode is divided by the scale: 3840 x 2160 at scale 2 becomes 1920
  // x 1080. This waits for the done event because mode and scale arrive separately.
  o->width = o->modeWidth / std::max(1, o->scale);
  o->height = o->modeHeight / std::max(1, o->scale);
}

void OutputScale(void* data, wl_output*, std::int32_t factor) {
  // The lower bound keeps the divisor in OutputDone() and the enlargement of buffers at 1 or more.
  static_cast<WaylandOutput*>(data)->scale = std::clamp(factor, 1, 8);
}

void OutputText(void*, wl_output*, const char*) {}

// The entries follow the protocol's event order. The last two events begin with version 4, and
// AddOutput() binds at most version 2.
const wl_output_listener kOutputListener{OutputGeometry, OutputMode, OutputDone,
                                         OutputScale,    OutputText, OutputText};

void LogicalPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
  auto* o = static_cast<WaylandOutput*>(data);
  // From here on, the wl_output handlers leave the place and size alone.
  o->logicalKnown = true;
  o->x = x;
  o->y = y;
}

void LogicalSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
  auto* o = static_cast<WaylandOutput*>(data);
  o->logicalKnown = true;
  o->width = width;
  o->height = height;
}

// Marks the end of a batch of logical changes, as OutputDone() does for the output's own
// properties.
void LogicalDone(void* data, zxdg_output_v1*) {
  static_cast<WaylandOutput*>(data)->connection->outputsChanged = true;
}
void LogicalName(void*, zxdg_output_v1*, const char*) {}
void LogicalDescription(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener kLogicalListener{LogicalPosition, LogicalSize, LogicalDone,
                                               LogicalName, LogicalDescription};

// The compositor takes a client that doesn't echo the serial for one that hangs.
void Ping(void*, xdg_wm_base* base, std::uint32_t serial) {
  xdg_wm_base_pong(base, serial);
}

const xdg_wm_base_listener kWmBaseListener{Ping};

// Binding above the offered version is a protocol error, and binding above the wanted one could
// bring events that the listeners have no entry for. Offered 6 and wanted 4 gives 4; offered 1 and
// wanted 2 gives 1.
template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface,
        std::uint32_t offered, std::uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

}  // namespace

// Each early return destroys the half-built connection, so the destructor has to cope with members
// that were never bound.
std::unique_ptr<WaylandConnection> WaylandConnection::Open(std::string* error) {
  std::unique_ptr<WaylandConnection> c(new WaylandConnection);
  c->display_ = wl_display_connect(nullptr);
  if (c->display_ == nullptr) {
    // Repeats the library's own choice of name so that the message tells which socket was tried.
    const char* name = std::getenv("WAYLAND_DISPLAY");
    *error = std::string("cannot connect to the Wayland compositor ") +
             (name != nullptr && *name != '\0' ? name : "wayland-0") + ": " + std::strerror(errno);
    return nullptr;
  }
  static const wl_registry_listener listener{Global, GlobalRemove};
  c->registry_ = wl_display_get_registry(c->display_);
  // The listener keeps the object's address, which stays the same when the unique_ptr is returned.
  wl_registry_add_listener(c->registry_, &listener, c.get());
  // The first round trip announces the globals; the second, the outputs' places and scales.
  if (wl_display_roundtrip(c->display_) < 0 || wl_display_roundtrip(c->display_) < 0) {
    *error = "the Wayland compositor broke the connection while it started";
    return nullptr;
  }
  if (c->layerShell == nullptr) {
    *error = "the Wayland compositor offers no layer shell (zwlr_layer_shell_v1)";
    return nullptr;
  }
  // The compositor is also null here when it was offered below version 4, since Global() doesn't
  // bind it then.
  if (c->compositor == nullptr || c->shm == nullptr || c->wmBase == nullptr) {
    *error = "the Wayland compositor lacks wl_compositor, wl_shm or xdg_wm_base";
    return nullptr;
  }
  // The first announcements set the flag too; clearing it leaves only later changes to be
  // reported.
  c->outputsChanged = false;
  return c;
}

// Proxies are destroyed before the display they belong to is disconnected, and each logical output
// before its wl_output. Objects made elsewhere from these globals should be gone by now.
WaylandConnection::~WaylandConnection() {
  if (display_ == nullptr) return;
  for (auto& o : outputs_) {
    if (o->xdg != nullptr) zxdg_output_v1_destroy(o->xdg);
    wl_output_destroy(o->output);
  }
  if (outputManager_ != nullptr) zxdg_output_manager_v1_destroy(outputManager_);
  if (dataDevices != nullptr) wl_data_device_manager_destroy(dataDevices);
  if (relativePointers != nullptr) zwp_relative_pointer_manager_v1_destroy(relativePointers);
  if (decorations != nullptr) zxdg_decoration_manager_v1_destroy(decorations);
  if (wmBase != nullptr) xdg_wm_base_destroy(wmBase);
  if (layerShell != nullptr) zwlr_layer_shell_v1_destroy(layerShell);
  if (shm != nullptr) wl_shm_destroy(shm);
  if (compositor != nullptr) wl_compositor_destroy(compositor);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  wl_display_disconnect(display_);
}

// Runs for every global at startup and again when one appears later, such as a newly plugged
// monitor. Globals that match no branch are ignored.
void WaylandConnection::Global(void* data, wl_registry* registry, std::uint32_t name,
                               const char* interface, std::uint32_t version) {
  auto* c = static_cast<WaylandConnection*>(data);
  std::string_view which(interface);
  if (which == wl_compositor_interface.name) {
    // Version 4 brings damage in buffer coordinates.
    if (version >= 4)
      c->compositor = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
  } else if (which == wl_shm_interface.name) {
    c->shm = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
  } else if (which == zwlr_layer_shell_v1_interface.name) {
    // Kept apart because requests newer than the bound version must not be sent.
    c->layerShellVersion = std::min<std::uint32_t>(version, 4);
    c->layerShell =
        Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, 4);
  } else if (which == xdg_wm_base_interface.name) {
    c->wmBase = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 2);
    // Pings need no state, so the listener gets no data pointer.
    xdg_wm_base_add_listener(c->wmBase, &kWmBaseListener, nullptr);
  } else if (which == zxdg_decoration_manager_v1_interface.name) {
    c->decorations = Bind<zxdg_decoration_manager_v1>(
        registry, name, &zxdg_decoration_manager_v1_interface, version, 1);
  } else if (which == wl_data_device_manager_interface.name) {
    c->dataDevices =
        Bind<wl_data_device_manager>(registry, name, &wl_data_device_manager_interface, version, 3);
  } else if (which == zwp_relative_pointer_manager_v1_interface.name) {
    c->relativePointers = Bind<zwp_relative_pointer_manager_v1>(
        registry, name, &zwp_relative_pointer_manager_v1_interface, version, 1);
  } else if (which == wl_seat_interface.name) {
    // Only the first seat is noted, and it is not bound here. A name of 0 stands for no seat so
    // far.
    if (c->seatName == 0) {
      c->seatName = name;
      c->seatVersion = version;
    }
  } else if (which == zxdg_output_manager_v1_interface.name) {
    c->outputManager_ =
        Bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version, 2);
    // Globals come in no promised order. Outputs announced before the manager are caught up here,
    // and later ones in AddOutput().
    for (auto& o : c->outputs_) c->WatchLogicalPlace(o.get());
  } else if (which == wl_output_interface.name) {
    c->AddOutput(name, version);
  }
}

// The name may belong to a global of another kind; then no output matches and nothing changes.
void WaylandConnection::GlobalRemove(void* data, wl_registry*, std::uint32_t name) {
  auto* c = static_cast<WaylandConnection*>(data);
  auto it = std::find_if(c->outputs_.begin(), c->outputs_.end(),
                         [name](const auto& o) { return o->name == name; });
  if (it == c->outputs_.end()) return;
  if ((*it)->xdg != nullptr) zxdg_output_v1_destroy((*it)->xdg);
  wl_output_destroy((*it)->output);
  c->outputs_.erase(it);
  // The erased output can send no done event, so the change is flagged here.
  c->outputsChanged = true;
}

void WaylandConnection::AddOutput(std::uint32_t name, std::uint32_t version) {
  auto o = std::make_unique<WaylandOutput>();
  o->connection = this;
  o->name = name;
  // Version 2 brings the scale and the end of each change.
  o->output = Bind<wl_output>(registry_, name, &wl_output_interface, version, 2);
  // The listeners keep a raw pointer to the output. It stays valid when the vector grows because
  // the vector moves only the unique_ptr.
  wl_output_add_listener(o->output, &kOutputListener, o.get());
  WatchLogicalPlace(o.get());
  outputs_.push_back(std::move(o));
  outputsChanged = true;
}

// Does nothing without a manager or for an output already watched, so both callers can call it
// regardless of the order of globals.
void WaylandConnection::WatchLogicalPlace(WaylandOutput* output) {
  if (outputManager_ == nullptr || output->xdg != nullptr) return;
  output->xdg = zxdg_output_manager_v1_get_xdg_output(outputManager_, output->output);
  zxdg_output_v1_add_listener(output->xdg, &kLogicalListener, output);
}

// The first output sets the starting values, so a lone output at x = 1920 gives left 1920, not 0.
// The right edge is left out because DesktopArea() has no use for it. With no outputs, the results
// are 0.
void WaylandConnection::Bounds(std::int32_t* left, std::int32_t* top, std::int32_t* bottom) const {
  *left = *top = *bottom = 0;
  bool first = true;
  for (const auto& o : outputs_) {
    *left = first ? o->x : std::min(*left, o->x);
    *top = first ? o->y : std::min(*top, o->y);
    *bottom = first ? o->y + o->height : std::max(*bottom, o->y + o->height);
    first = false;
  }
}

// Moves the leftmost edge to 0 and measures upward from the lowest one. Beside a 1920 x 1080
// output at (0, 0), a 1280 x 1024 output at (1920, 0) becomes {1920, 56, 3200, 1080}.
RECTL WaylandConnection::DesktopArea(const WaylandOutput& o) const {
  std::int32_t left, top, bottom;
  Bounds(&left, &top, &bottom);
  return RECTL{o.x - left, bottom - (o.y + o.height), o.x - left + o.width, bottom - o.y};
}

// An output whose size has not arrived yet is left out.
std::vector<RECTL> WaylandConnection::Monitors() const {
  std::vector<RECTL> monitors;
  for (const auto& o : outputs_) {
    if (o->width > 0 && o->height > 0) monitors.push_back(DesktopArea(*o));
  }
  return monitors;
}

// The output holding the area's center is chosen. Right and top edges are exclusive, so a center
// on the border between two neighbors belongs to one of them. A center outside every output falls
// back to the first one, and null comes back only when there are no outputs.
const WaylandOutput* WaylandConnection::OutputFor(const RECTL& area) const {
  LONG midX = (area.xLeft + area.xRight) / 2, midY = (area.yBottom + area.yTop) / 2;
  for (const auto& o : outputs_) {
    RECTL r = DesktopArea(*o);
    if (midX >= r.xLeft && midX < r.xRight && midY >= r.yBottom && midY < r.yTop) return o.get();
  }
  return outputs_.empty() ? nullptr : outputs_.front().get();
}

// Null once the output has been removed, so a kept name can be checked where a kept pointer could
// not.
const WaylandOutput* WaylandConnection::OutputNamed(std::uint32_t name) const {
  for (const auto& o : outputs_) {
    if (o->name == name) return o.get();
  }
  return nullptr;
}

}  // namespace pmhost
