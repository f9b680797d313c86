/*
 * Keeps one Wayland surface in step with what the window manager wants, and maps pointer positions
 * back to the window. Update compares the wish with the state last sent, then makes, changes or
 * destroys the surface; most changes wait in flags until Flush commits them. Nothing is drawn
 * until a configure event has been acknowledged. A panel's move also queues a sync callback after
 * its commit, and pointer coordinates use the old place until that callback arrives.
 */
#include "display/wayland_window.h"

#include "wlr-layer-shell-unstable-v1-client.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace pmhost {
namespace {

constexpr const char* kAppId = "pmshell";

bool SameArea(const TopLevelPlace& a, const TopLevelPlace& b) {
  return a.x == b.x && a.y == b.y && a.cx == b.cx && a.cy == b.cy;
}

RECTL AreaOf(const TopLevelPlace& p) {
  return RECTL{p.x, p.y, p.x + p.cx, p.y + p.cy};
}

}  // namespace

void WaylandWindow::Update(const WaylandWindowWish& wish, bool top, bool outputsChanged) {
  // A hidden, missing or empty window keeps no role, so Flush sends nothing for it.
  if (!wish.place.visible || !wish.surface || wish.place.cx <= 0 || wish.place.cy <= 0) {
    DestroyRole();
    return;
  }
  const WaylandOutput* output = c_->OutputFor(AreaOf(wish.place));
  if (output == nullptr) {  // nowhere to show it until an output comes
    DestroyRole();
    return;
  }
  if (surface_ != nullptr) {
    bool panel = layer_ != nullptr;
    // While the pointer is held, a panel dragged onto another output keeps its first one, because
    // changing outputs means destroying the surface under the pointer. If the first output is
    // gone, the new one stands and the surface is made anew.
    if (panel && output->name != outputName_ && c_->pointerHeld && !layerClosed_) {
      if (const WaylandOutput* first = c_->OutputNamed(outputName_)) output = first;
    }
    // A layer surface stays on the output it was made for.
    if (panel != wish.panel || layerClosed_ || (panel && output->name != outputName_)) {
      DestroyRole();
    }
  }
  // Damage tracked in one surface says nothing about another, so a swap of surfaces needs a full
  // draw.
  if (pels_ != wish.surface) drawAll_ = true;
  pels_ = wish.surface;
  if (surface_ == nullptr) {
    CreateRole(wish, top, output);
    return;
  }
  if (outputsChanged && output->scale != scale_) {
    scale_ = output->scale;
    drawAll_ = true;
  }
  if (layer_ != nullptr) {
    // The set_layer request exists from version 2 of the protocol. With an older one the panel
    // keeps the layer it was made on, and top_ keeps naming that layer.
    if (top != top_ && c_->layerShellVersion >= 2) {
      top_ = top;
      zwlr_layer_surface_v1_set_layer(layer_, LayerOf(top));
      commitWanted_ = true;
    }
    // Margins are relative to the output, so they are sent again when outputs change even if the
    // window stayed where it was.
    if (!SameArea(wish.place, committed_) || outputsChanged) {
      if (wish.place.cx != committed_.cx || wish.place.cy != committed_.cy) {
        zwlr_layer_surface_v1_set_size(layer_, static_cast<std::uint32_t>(wish.place.cx),
                                       static_cast<std::uint32_t>(wish.place.cy));
      }
      SetMargins(wish.place, *output);
      committed_ = wish.place;
      // Size and margins take effect only with a surface commit. Flush makes it and then marks the
      // move, so eventOrigin_ must keep the old place here.
      moveInCommit_ = true;
      commitWanted_ = true;
    }
    return;
  }
  if (wish.titleChanged) xdg_toplevel_set_title(toplevel_, wish.title.c_str());
  if (wish.place.cx != committed_.cx || wish.place.cy != committed_.cy) {
    FixToplevelSize(wish.place.cx, wish.place.cy);
    commitWanted_ = true;
  }
  // The compositor places a toplevel; the window manager's place only names its pels.
  committed_ = eventOrigin_ = wish.place;
}

// Makes the surface with one of the two roles and sends its initial state. It expects that no role
// exists, which Update ensures by calling DestroyRole first, and it resets the flags left by an
// earlier surface.
void WaylandWindow::CreateRole(const WaylandWindowWish& wish, bool top,
                               const WaylandOutput* output) {
  surface_ = wl_compositor_create_surface(c_->compositor);
  configured_ = false;
  layerClosed_ = false;
  drawAll_ = true;
  commitWanted_ = false;
  scale_ = output->scale;
  outputName_ = output->name;
  committed_ = eventOrigin_ = wish.place;
  if (wish.panel) {
    top_ = top;
    // LayerOf reads popup_, so this must be set before the layer surface is requested.
    popup_ = wish.takesKeyboard;
    layer_ = zwlr_layer_shell_v1_get_layer_surface(c_->layerShell, surface_, output->output,
                                                   LayerOf(top), kAppId);
    // The library keeps the pointer to a listener rather than a copy, so the listener has to
    // outlive this call.
    static const zwlr_layer_surface_v1_listener listener{LayerConfigure, LayerClosed};
    zwlr_layer_surface_v1_add_listener(layer_, &listener, this);
    zwlr_layer_surface_v1_set_size(layer_, static_cast<std::uint32_t>(wish.place.cx),
                                   static_cast<std::uint32_t>(wish.place.cy));
    zwlr_layer_surface_v1_set_anchor(
        layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    // Margins count from the output's edges, whatever bars the output has.
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
    SetMargins(wish.place, *output);
    std::uint32_t keyboard = ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE;
    // On-demand focus exists from version 4. Before that, exclusive focus is the only way for a
    // menu to get keys; other panels never take the keyboard.
    if (wish.takesKeyboard) {
      keyboard = c_->layerShellVersion >= 4
                     ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_ON_DEMAND
                     : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE;
    }
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, keyboard);
  } else {
    xdgSurface_ = xdg_wm_base_get_xdg_surface(c_->wmBase, surface_);
    static const xdg_surface_listener surfaceListener{SurfaceConfigure};
    xdg_surface_add_listener(xdgSurface_, &surfaceListener, this);
    toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
    static const xdg_toplevel_listener toplevelListener{
        ToplevelConfigure, ToplevelClose,
        [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},  // bounds: the size is fixed
        [](void*, xdg_toplevel*, wl_array*) {}};
    xdg_toplevel_add_listener(toplevel_, &toplevelListener, this);
    xdg_toplevel_set_title(toplevel_, wish.title.c_str());
    xdg_toplevel_set_app_id(toplevel_, kAppId);
    FixToplevelSize(wish.place.cx, wish.place.cy);
    // Without the decoration protocol the toplevel is left as the compositor shows it.
    if (c_->decorations != nullptr) {
      decoration_ = zxdg_decoration_manager_v1_get_toplevel_decoration(c_->decorations, toplevel_);
      zxdg_toplevel_decoration_v1_set_mode(decoration_,
                                           ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
  }
  // The first commit carries no buffer: the compositor answers with a configure.
  wl_surface_commit(surface_);
}

// A popup (the menu) opens over the pad and drawer, so it takes the layer above theirs: within
// one layer the stacking is the compositor's choice.
std::uint32_t WaylandWindow::LayerOf(bool top) const {
  if (popup_) return ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY;
  return top ? ZWLR_LAYER_SHELL_V1_LAYER_TOP : ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM;
}

// Takes the role apart from the outside in, as the protocols require: decoration before toplevel,
// toplevel before xdg surface, and the role before the wl_surface. Pending sync callbacks go first
// because they hold a pointer to this window. Calling it with no role is harmless.
void WaylandWindow::DestroyRole() {
  for (auto& [callback, place] : moves_) wl_callback_destroy(callback);
  moves_.clear();
  moveInCommit_ = false;
  if (decoration_ != nullptr) zxdg_toplevel_decoration_v1_destroy(decoration_);
  if (toplevel_ != nullptr) xdg_toplevel_destroy(toplevel_);
  if (xdgSurface_ != nullptr) xdg_surface_destroy(xdgSurface_);
  if (layer_ != nullptr) zwlr_layer_surface_v1_destroy(layer_);
  if (surface_ != nullptr) wl_surface_destroy(surface_);
  decoration_ = nullptr;
  toplevel_ = nullptr;
  xdgSurface_ = nullptr;
  layer_ = nullptr;
  surface_ = nullptr;
  configured_ = false;
  // A shown window gets new buffers; the compositor may still read the old ones.
  buffers_.Drop();
}

// Converts a desktop place to distances from the output's lower-left corner. With an output area
// starting at x 1920, y 0, a window at x 2000, y 40 gets a left margin of 80 and a bottom margin
// of 40.
void WaylandWindow::SetMargins(const TopLevelPlace& place, const WaylandOutput& output) {
  RECTL area = c_->DesktopArea(output);
  zwlr_layer_surface_v1_set_margin(layer_, 0, 0, static_cast<std::int32_t>(place.y - area.yBottom),
                                   static_cast<std::int32_t>(place.x - area.xLeft));
}

// The notebook and the help viewer have the size their pages were laid out for: a tiling
// compositor floats a window whose smallest and largest sizes agree.
void WaylandWindow::FixToplevelSize(LONG cx, LONG cy) {
  xdg_toplevel_set_min_size(toplevel_, static_cast<std::int32_t>(cx),
                            static_cast<std::int32_t>(cy));
  xdg_toplevel_set_max_size(toplevel_, static_cast<std::int32_t>(cx),
                            static_cast<std::int32_t>(cy));
}

bool WaylandWindow::Flush(bool all) {
  // Attaching a buffer before the first configure is a protocol error.
  if (surface_ == nullptr || !configured_ || !pels_) return false;
  RECTL damage;
  wl_buffer* buffer = buffers_.Draw(pels_.get(), scale_, all || drawAll_, &damage);
  if (buffer != nullptr) {
    // Cleared only when a buffer was drawn, so a full draw that could not happen yet is still owed
    // at the next Flush.
    drawAll_ = false;
    wl_surface_set_buffer_scale(surface_, scale_);
    wl_surface_attach(surface_, buffer, 0, 0);
    // The rectangle is in buffer pixels, with yBottom passed as its first row: yBottom 10 and yTop
    // 30 give 20 rows starting at row 10.
    wl_surface_damage_buffer(surface_, damage.xLeft, damage.yBottom, damage.xRight - damage.xLeft,
                             damage.yTop - damage.yBottom);
  } else if (!commitWanted_) {
    return false;
  }
  wl_surface_commit(surface_);
  commitWanted_ = false;
  // The sync must follow the commit in the request stream, or its answer could come before the
  // move was handled.
  if (moveInCommit_) MoveCommitted();
  return true;
}

// Once the compositor has handled the commit that moved the window, its pointer coordinates are
// relative to the new place: a round trip marks that point in the stream of events.
void WaylandWindow::MoveCommitted() {
  moveInCommit_ = false;
  wl_callback* callback = wl_display_sync(c_->display());
  static const wl_callback_listener listener{MoveDone};
  wl_callback_add_listener(callback, &listener, this);
  moves_.emplace_back(callback, committed_);
}

// Callbacks are answered in the order they were asked for, so entries are taken from the front up
// to the one that fired, and its place becomes the origin for the events that follow.
void WaylandWindow::MoveDone(void* data, wl_callback* callback, std::uint32_t) {
  auto* w = static_cast<WaylandWindow*>(data);
  while (!w->moves_.empty()) {
    auto [done, place] = w->moves_.front();
    w->moves_.pop_front();
    wl_callback_destroy(done);
    w->eventOrigin_ = place;
    if (done == callback) break;
  }
}

// Flips the rows, since Wayland counts down from the top. In a window 200 high, surface row 0
// becomes 199 and row 199 becomes 0.
POINTL WaylandWindow::Pels(wl_fixed_t sx, wl_fixed_t sy) const {
  return POINTL{wl_fixed_to_int(sx), eventOrigin_.cy - 1 - wl_fixed_to_int(sy)};
}

POINTL WaylandWindow::Desktop(wl_fixed_t sx, wl_fixed_t sy) const {
  POINTL at = Pels(sx, sy);
  return POINTL{eventOrigin_.x + at.x, eventOrigin_.y + at.y};
}

// The size offered is ignored, as the window manager decides it. The acknowledgement takes effect
// with the next commit, so one is requested even if no pels changed; the first configure also asks
// for a full draw.
void WaylandWindow::LayerConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial,
                                   std::uint32_t, std::uint32_t) {
  auto* w = static_cast<WaylandWindow*>(data);
  zwlr_layer_surface_v1_ack_configure(layer, serial);
  if (!w->configured_) w->drawAll_ = true;
  w->configured_ = true;
  w->commitWanted_ = true;
}

// The surface is only marked here; the next Update that still wants the window shown destroys it
// and makes another.
void WaylandWindow::LayerClosed(void* data, zwlr_layer_surface_v1*) {
  static_cast<WaylandWindow*>(data)->layerClosed_ = true;
}

// Ends each round of toplevel configuration with the same steps as LayerConfigure.
void WaylandWindow::SurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
  auto* w = static_cast<WaylandWindow*>(data);
  xdg_surface_ack_configure(surface, serial);
  if (!w->configured_) w->drawAll_ = true;
  w->configured_ = true;
  w->commitWanted_ = true;
}

// The proposed size is ignored because the window's size is fixed; SurfaceConfigure acknowledges
// the round.
void WaylandWindow::ToplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {
}

void WaylandWindow::ToplevelClose(void* data, xdg_toplevel*) {
  static_cast<WaylandWindow*>(data)->closeRequested = true;
}

}  // namespace pmhost
