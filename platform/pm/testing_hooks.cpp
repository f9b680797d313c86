// The test hooks of pm/testing_hooks.h. Input goes to the headless display, which hands it to
// the window manager through its input sink as the x11 display hands on X events; nothing here
// reaches the window manager's input by another way.
#include "pm/testing_hooks.h"

#include <cstring>

#include "display/headless_display.h"
#include "kernel/utf8.h"
#include "pm/window_manager.h"

namespace pmhost {
namespace {

// The headless display in force; null on a display with a server of its own.
HeadlessDisplay* Headless() {
  return dynamic_cast<HeadlessDisplay*>(&Display());
}

// The top-level window that holds `hwnd`, and where `hwnd` lies in it; false when it is gone.
bool TopLevelPlaceOf(HWND hwnd, HWND* top, POINTL* origin) {
  std::lock_guard<std::mutex> guard(Wm().lock);
  Window* w = FindWindowLocked(hwnd);
  if (w == nullptr) return false;
  *top = TopLevelOf(w)->self;
  *origin = SurfaceOriginLocked(w);
  return true;
}

}  // namespace

void InjectButtonAt(HWND hwnd, int button, bool down, LONG x, LONG y, ULONG timeMs) {
  HWND top;
  POINTL origin;
  HeadlessDisplay* display = Headless();
  if (display == nullptr || !TopLevelPlaceOf(hwnd, &top, &origin)) return;
  display->Input().Button(top, button, down, x + origin.x, y + origin.y, timeMs);
}

void InjectButton(HWND hwnd, int button, bool down, LONG x, LONG y) {
  InjectButtonAt(hwnd, button, down, x, y, InputClockMs());
}

void InjectPointerMove(LONG x, LONG y) {
  if (HeadlessDisplay* display = Headless()) display->Input().Motion(x, y, InputClockMs());
}

void InjectClose(HWND topLevel) {
  if (HeadlessDisplay* display = Headless()) display->Input().Close(topLevel);
}

void InjectFocus(HWND topLevel, bool gained) {
  if (HeadlessDisplay* display = Headless()) display->Input().Focus(topLevel, gained);
}

void InjectKey(HWND hwnd, USHORT kcFlags, ULONG utf8, USHORT vk) {
  HWND top;
  POINTL origin;
  HeadlessDisplay* display = Headless();
  if (display == nullptr || !TopLevelPlaceOf(hwnd, &top, &origin)) return;
  display->Input().Key(top, kcFlags, utf8, vk, InputClockMs());
}

void InjectText(HWND hwnd, const char* typed) {
  const std::string_view text(typed);
  for (std::size_t at = 0; at < text.size(); at = utf8::NextBoundary(text, at)) {
    const ULONG packed = utf8::PackCharacter(text, at);
    if (packed != 0) InjectKey(hwnd, KC_CHAR, packed, packed == ' ' ? VK_SPACE : 0);
  }
}

long ReadPel(HWND hwnd, LONG x, LONG y) {
  std::shared_ptr<Surface> surface;
  POINTL at;
  {
    std::lock_guard<std::mutex> guard(Wm().lock);
    Window* w = FindWindowLocked(hwnd);
    if (w == nullptr || x < 0 || y < 0 || x >= w->cx || y >= w->cy) return -1;
    surface = TopLevelOf(w)->surface;
    if (!surface) return -1;
    at = SurfaceOriginLocked(w);
    at.x += x;
    at.y += y;
  }
  long pel = -1;
  AcquireSurface(surface.get());
  if (at.x < surface->width && at.y < surface->height) {
    cairo_surface_flush(surface->image);
    const unsigned char* data = cairo_image_surface_get_data(surface->image);
    int stride = cairo_image_surface_get_stride(surface->image);
    std::uint32_t value;
    std::memcpy(&value, data + static_cast<size_t>(surface->height - 1 - at.y) * stride + at.x * 4,
                4);
    pel = static_cast<long>(value & 0xFFFFFF);
  }
  ReleaseSurface(surface.get());
  return pel;
}

void SetHeadlessScreenHeight(LONG height) {
  if (HeadlessDisplay* display = Headless()) display->SetScreenHeight(height);
}

}  // namespace pmhost
