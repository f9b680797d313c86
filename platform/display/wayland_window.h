// One top-level window of the platform on a Wayland compositor. The LaunchPad's windows (the
// undecorated ones) are layer surfaces anchored to the bottom-left corner of the output that
// holds them, placed by margins, on the top layer while they float above other windows and on
// the bottom layer otherwise (the menu on the overlay layer, over them); every other window is an
// xdg toplevel that the compositor places and decorates. A hidden window has no surface at all:
// showing it makes a new one, so that hiding and showing never depend on a role's unmapping rules.
//
// Used by the display thread, or a thread holding the driver's connection lock. Events about
// the window only set flags here; the driver turns them into input after the dispatch.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "display/display_driver.h"
#include "display/wayland_buffer.h"
#include "display/wayland_connection.h"

struct zwlr_layer_surface_v1;
struct xdg_surface;
struct xdg_toplevel;
struct zxdg_toplevel_decoration_v1;

namespace pmhost {

// What the window manager last asked of a window.
struct WaylandWindowWish {
  std::shared_ptr<Surface> surface;
  TopLevelPlace place;
  std::string title;
  bool panel = false;          // undecorated: a layer surface
  bool takesKeyboard = false;  // a panel window that gets the keyboard when it shows (a menu)
  bool titleChanged = false;
};

class WaylandWindow {
 public:
  WaylandWindow(WaylandConnection* connection, HWND hwnd)
      : c_(connection), hwnd_(hwnd), buffers_(connection->shm) {}
  ~WaylandWindow() { DestroyRole(); }
  WaylandWindow(const WaylandWindow&) = delete;
  WaylandWindow& operator=(const WaylandWindow&) = delete;

  // Brings the surface in line with the wish: made, moved, resized, retitled or gone. `top`
  // is the layer of panel windows. `outputsChanged`: outputs came, went or were rescaled.
  void Update(const WaylandWindowWish& wish, bool top, bool outputsChanged);
  // Puts what changed (all when `all`) on the screen once the compositor has configured the
  // surface; commits a move even without new pels. False when nothing was sent.
  bool Flush(bool all);

  HWND hwnd() const { return hwnd_; }
  wl_surface* surface() const { return surface_; }
  bool waitingForBuffer() const { return buffers_.waiting(); }
  // The compositor withdrew the layer surface (its output went): it is made anew.
  bool withdrawn() const { return layerClosed_; }
  // The pointer at surface coordinates as the window's pels (lower-left origin), and as desktop
  // pels where the compositor had the window when it sent them.
  POINTL Pels(wl_fixed_t sx, wl_fixed_t sy) const;
  POINTL Desktop(wl_fixed_t sx, wl_fixed_t sy) const;

  // Set by the compositor's events; the driver reads and clears them.
  bool closeRequested = false;

 private:
  void CreateRole(const WaylandWindowWish& wish, bool top, const WaylandOutput* output);
  void DestroyRole();
  void SetMargins(const TopLevelPlace& place, const WaylandOutput& output);
  void FixToplevelSize(LONG cx, LONG cy);
  void MoveCommitted();
  std::uint32_t LayerOf(bool top) const;

  static void LayerConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial,
                             std::uint32_t width, std::uint32_t height);
  static void LayerClosed(void* data, zwlr_layer_surface_v1* layer);
  static void SurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial);
  static void ToplevelConfigure(void* data, xdg_toplevel* toplevel, std::int32_t width,
                                std::int32_t height, wl_array* states);
  static void ToplevelClose(void* data, xdg_toplevel* toplevel);
  static void MoveDone(void* data, wl_callback* callback, std::uint32_t time);

  WaylandConnection* c_;
  HWND hwnd_;
  WaylandBuffers buffers_;
  std::shared_ptr<Surface> pels_;

  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layer_ = nullptr;
  xdg_surface* xdgSurface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  zxdg_toplevel_decoration_v1* decoration_ = nullptr;
  bool configured_ = false;
  bool layerClosed_ = false;
  bool drawAll_ = false;
  bool commitWanted_ = false;
  bool top_ = true;
  bool popup_ = false;
  std::uint32_t outputName_ = 0;
  int scale_ = 1;
  // Where the compositor was last told the window is, and where the window was when it sent
  // the pointer events that are arriving now: a move takes effect with a commit, and events
  // sent before the compositor handled it are still relative to the old place.
  TopLevelPlace committed_;
  TopLevelPlace eventOrigin_;
  bool moveInCommit_ = false;
  std::deque<std::pair<wl_callback*, TopLevelPlace>> moves_;
};

}  // namespace pmhost
