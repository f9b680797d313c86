#include "display/x11_output.h"

#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "display/x11_errors.h"
#include "display/x11_properties.h"

namespace pmhost {
namespace {

// Xlib calls the I/O error handler, then the exit handler, when the connection breaks. The
// default exit handler ends the process at once, with no chance to save; ours notes the loss
// and returns. Xlib then keeps its display lock for the thread that met the loss, so no thread
// calls X after it: every caller checks lost() under the connection's lock first. The shell
// then ends in order from its own thread. The message the default handler prints is left
// out: the shell reports the display's end itself.
int QuietIOError(::Display*) {
  return 0;
}

void NoteLostConnection(::Display*, void* output) {
  static_cast<X11Output*>(output)->MarkLost();
}

// The scale that the desktop's font resolution asks for: Xft.dpi in the server's resources, one
// step for each 96 dots per inch (2 from 192 on); 1 without the resource.
int ScaleFromXftDpi(::Display* display) {
  const char* resources = XResourceManagerString(display);
  if (resources == nullptr) return 1;
  XrmInitialize();
  XrmDatabase db = XrmGetStringDatabase(resources);
  char* type = nullptr;
  XrmValue value{};
  int scale = 1;
  if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) == True && value.addr != nullptr) {
    double dpi = std::strtod(value.addr, nullptr);
    if (dpi >= 96) scale = static_cast<int>(dpi / 96);
  }
  XrmDestroyDatabase(db);
  return scale;
}

constexpr unsigned long kSmallAreaPixels = 128 * 128;

// Narrows rows [*firstRow, *lastRow) and the area's columns to the pels of `pels` that differ
// from `image` (same layout, 32 bits a pel, scale 1); false when none differs.
bool TrimToChanges(const XImage* image, const unsigned char* pels, int stride, RECTL* area,
                   int* firstRow, int* lastRow) {
  auto row = [&](int r) { return pels + static_cast<size_t>(r) * stride; };
  auto shown = [&](int r) {
    return reinterpret_cast<const unsigned char*>(image->data) +
           static_cast<size_t>(r) * image->bytes_per_line;
  };
  size_t left = static_cast<size_t>(area->xLeft) * 4;
  size_t width = static_cast<size_t>(area->xRight - area->xLeft) * 4;
  auto differs = [&](int r) { return std::memcmp(row(r) + left, shown(r) + left, width) != 0; };
  int first = *firstRow, last = *lastRow;
  while (first < last && !differs(first)) ++first;
  if (first == last) return false;
  while (!differs(last - 1)) --last;
  LONG xLeft = area->xRight, xRight = area->xLeft;
  for (int r = first; r < last; ++r) {
    const auto* now = reinterpret_cast<const std::uint32_t*>(row(r));
    const auto* was = reinterpret_cast<const std::uint32_t*>(shown(r));
    LONG x = area->xLeft;
    while (x < xLeft && now[x] == was[x]) ++x;
    xLeft = x;
    x = area->xRight;
    while (x > xRight && now[x - 1] == was[x - 1]) --x;
    xRight = x;
  }
  *firstRow = first;
  *lastRow = last;
  area->xLeft = xLeft;
  area->xRight = xRight;
  return true;
}

}  // namespace

std::unique_ptr<X11Output> X11Output::Open(const char* displayName, int scale, std::string* error) {
  ::Display* display = XOpenDisplay(displayName);
  if (display == nullptr) {
    const char* name = displayName != nullptr ? displayName : std::getenv("DISPLAY");
    if (error != nullptr) {
      *error = std::string("cannot open the X display \"") + (name != nullptr ? name : "") + "\"";
    }
    return nullptr;
  }
  std::unique_ptr<X11Output> out(new X11Output);
  out->display_ = display;
  out->screen_ = DefaultScreen(display);
  out->visual_ = DefaultVisual(display, out->screen_);
  out->depth_ = DefaultDepth(display, out->screen_);
  if (out->visual_->c_class != TrueColor || (out->depth_ != 24 && out->depth_ != 32)) {
    if (error != nullptr) *error = "the X display has no 24-bit true-colour visual";
    return nullptr;
  }
  out->scale_ = std::clamp(scale > 0 ? scale : ScaleFromXftDpi(display), 1, 8);
  out->useShm_ = XShmQueryExtension(display) == True;
  out->gc_ = XCreateGC(display, RootWindow(display, out->screen_), 0, nullptr);
  out->wmDeleteWindow_ = XInternAtom(display, "WM_DELETE_WINDOW", False);
  out->wmProtocols_ = XInternAtom(display, "WM_PROTOCOLS", False);
  InstallX11ErrorHandler(display);
  XSetIOErrorHandler(QuietIOError);
  XSetIOErrorExitHandler(display, NoteLostConnection, out.get());
  return out;
}

X11Output::~X11Output() {
  if (display_ == nullptr) return;
  // After a loss Xlib keeps its display lock for the thread that met it, so a call from any
  // other thread would wait for ever; the broken connection's memory is left as it is.
  if (lost()) return;
  if (gc_ != nullptr) XFreeGC(display_, gc_);
  XCloseDisplay(display_);
}

void X11Output::MarkLost() {
  if (lost_.exchange(true, std::memory_order_acq_rel)) return;
  int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (devNull >= 0) {
    dup3(devNull, ConnectionNumber(display_), O_CLOEXEC);
    close(devNull);
  }
  if (onLost_) onLost_();
}

LONG X11Output::ScreenWidth() const {
  return DisplayWidth(display_, screen_) / scale_;
}
LONG X11Output::ScreenHeight() const {
  return DisplayHeight(display_, screen_) / scale_;
}

X11Window* X11Output::CreateWindow(const TopLevelPlace& place, const std::string& title) {
  auto* w = new X11Window;
  int width = std::max<LONG>(place.cx, 1) * scale_;
  int height = std::max<LONG>(place.cy, 1) * scale_;
  int top = DisplayHeight(display_, screen_) - (place.y + std::max<LONG>(place.cy, 1)) * scale_;
  w->xid =
      XCreateSimpleWindow(display_, RootWindow(display_, screen_), place.x * scale_, top, width,
                          height, 0, BlackPixel(display_, screen_), BlackPixel(display_, screen_));
  // Motion only while a button is held: that is all a drag needs, and a pointer passing over
  // the panel wakes nothing.
  XSelectInput(display_, w->xid,
               ButtonPressMask | ButtonReleaseMask | ButtonMotionMask | ExposureMask |
                   KeyPressMask | FocusChangeMask);
  Atom protocols[] = {wmDeleteWindow_};
  XSetWMProtocols(display_, w->xid, protocols, 1);
  SetTitle(w, title);
  SetWindowIdentity(display_, w->xid);
  SetWindowKind(display_, w->xid, false);
  // Mapped by the first Place, after the caller has set the decoration hints: a window
  // manager reads those when the window first appears.
  TopLevelPlace unmapped = place;
  unmapped.visible = false;
  Place(w, unmapped);
  return w;
}

void X11Output::DestroyWindow(X11Window* w) {
  if (w == nullptr) return;
  FreeImage(w);
  XDestroyWindow(display_, w->xid);
  delete w;
}

bool X11Output::Place(X11Window* w, const TopLevelPlace& place) {
  int width = std::max<LONG>(place.cx, 1) * scale_;
  int height = std::max<LONG>(place.cy, 1) * scale_;
  int top = DisplayHeight(display_, screen_) - place.y * scale_ - height;
  // The window manager is asked to keep the platform's position and size.
  XSizeHints hints{};
  hints.flags = USPosition | PPosition | PMinSize | PMaxSize;
  hints.x = place.x * scale_;
  hints.y = top;
  hints.min_width = hints.max_width = width;
  hints.min_height = hints.max_height = height;
  XSetWMNormalHints(display_, w->xid, &hints);
  XMoveResizeWindow(display_, w->xid, place.x * scale_, top, width, height);
  if (place.visible && place.cx > 0 && place.cy > 0) {
    XMapRaised(display_, w->xid);
    return true;
  }
  XUnmapWindow(display_, w->xid);
  return false;
}

void X11Output::SetTitle(X11Window* w, const std::string& title) {
  XStoreName(display_, w->xid, title.c_str());
  XChangeProperty(display_, w->xid, XInternAtom(display_, "_NET_WM_NAME", False),
                  XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()),
                  static_cast<int>(title.size()));
}

void X11Output::SetUndecorated(X11Window* w, bool undecorated) {
  SetWindowKind(display_, w->xid, undecorated);
}

void X11Output::SetAbove(X11Window* w, bool above) {
  SetWindowAbove(display_, w->xid, above);
}

bool X11Output::EnsureImage(X11Window* w, int width, int height) {
  if (w->image != nullptr && w->width == width && w->height == height) return true;
  FreeImage(w);
  if (useShm_) {
    w->image = XShmCreateImage(display_, visual_, depth_, ZPixmap, nullptr, &w->shm, width, height);
    if (w->image != nullptr) {
      w->shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(w->image->bytes_per_line) * height,
                            IPC_CREAT | 0600);
      void* at = w->shm.shmid >= 0 ? shmat(w->shm.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
      if (at != reinterpret_cast<void*>(-1)) {
        w->shm.shmaddr = w->image->data = static_cast<char*>(at);
        w->shm.readOnly = False;
        // Shared memory fails on a remote server only when attached.
        ClearShmAttachRefused();
        XShmAttach(display_, &w->shm);
        XSync(display_, False);
        w->shmAttached = !ShmAttachRefused();
        // Marked for removal now, so the segment goes when the last user detaches.
        shmctl(w->shm.shmid, IPC_RMID, nullptr);
      } else if (w->shm.shmid >= 0) {
        shmctl(w->shm.shmid, IPC_RMID, nullptr);
      }
      if (!w->shmAttached) {
        if (at != reinterpret_cast<void*>(-1)) shmdt(at);
        w->image->data = nullptr;
        XDestroyImage(w->image);
        w->image = nullptr;
        useShm_ = false;  // the server cannot share memory with us: put images instead
      }
    }
  }
  if (w->image == nullptr) {
    w->image = XCreateImage(display_, visual_, depth_, ZPixmap, 0, nullptr, width, height, 32, 0);
    if (w->image == nullptr) return false;
    w->image->data =
        static_cast<char*>(std::calloc(static_cast<size_t>(w->image->bytes_per_line) * height, 1));
    if (w->image->data == nullptr) {
      XDestroyImage(w->image);
      w->image = nullptr;
      return false;
    }
  }
  w->width = width;
  w->height = height;
  return true;
}

void X11Output::FreeImage(X11Window* w) {
  if (w->image == nullptr) return;
  if (w->shmAttached) {
    XShmDetach(display_, &w->shm);
    XSync(display_, False);
    shmdt(w->shm.shmaddr);
    w->image->data = nullptr;
    w->shmAttached = false;
  }
  XDestroyImage(w->image);  // frees the plain image's data too
  w->image = nullptr;
}

bool X11Output::Flush(X11Window* w, Surface* surface, bool all) {
  std::unique_lock<std::mutex> guard(surface->lock);
  int width = surface->width * scale_;
  int height = surface->height * scale_;
  if (w->image == nullptr || w->width != width || w->height != height) all = true;
  RECTL area = all ? RECTL{0, 0, surface->width, surface->height} : surface->dirty;
  surface->dirty = RECTL{};
  if (area.xLeft >= area.xRight || area.yBottom >= area.yTop) return false;
  if (!EnsureImage(w, width, height)) return false;
  if (w->shmPutPending) {
    // The memory is about to be written again; the server must be done with the last put.
    XSync(display_, False);
    w->shmPutPending = false;
  }

  cairo_surface_flush(surface->image);
  const unsigned char* pels = cairo_image_surface_get_data(surface->image);
  int stride = cairo_image_surface_get_stride(surface->image);
  // Surface rows run top-down in memory; the area's top row is row height - yTop.
  int firstRow = surface->height - area.yTop;
  int lastRow = surface->height - area.yBottom;
  bool fast = w->image->bits_per_pixel == 32;
  if (fast && scale_ == 1 && !all) {
    // The image still holds what was last put, so only the pels that differ from it are sent:
    // a redrawn line of text often changes a few characters.
    if (!TrimToChanges(w->image, pels, stride, &area, &firstRow, &lastRow)) return false;
  }
  for (int row = firstRow; row < lastRow; ++row) {
    const auto* from =
        reinterpret_cast<const std::uint32_t*>(pels + static_cast<size_t>(row) * stride);
    for (int dy = 0; dy < scale_; ++dy) {
      int y = row * scale_ + dy;
      if (fast && scale_ == 1) {
        std::memcpy(w->image->data + static_cast<size_t>(y) * w->image->bytes_per_line +
                        static_cast<size_t>(area.xLeft) * 4,
                    from + area.xLeft, static_cast<size_t>(area.xRight - area.xLeft) * 4);
        continue;
      }
      for (int x = area.xLeft; x < area.xRight; ++x) {
        for (int dx = 0; dx < scale_; ++dx)
          XPutPixel(w->image, x * scale_ + dx, y, from[x] & 0xFFFFFF);
      }
    }
  }
  guard.unlock();

  int x = area.xLeft * scale_;
  int y = firstRow * scale_;
  unsigned cx = static_cast<unsigned>(area.xRight - area.xLeft) * scale_;
  unsigned cy = static_cast<unsigned>(lastRow - firstRow) * scale_;
  // Small areas go inside the request, which copies them at once and needs no round trip;
  // large ones are shared with the server and waited for only before the next write.
  if (w->shmAttached && static_cast<unsigned long>(cx) * cy > kSmallAreaPixels) {
    XShmPutImage(display_, w->xid, gc_, w->image, x, y, x, y, cx, cy, False);
    w->shmPutPending = true;
  } else {
    XPutImage(display_, w->xid, gc_, w->image, x, y, x, y, cx, cy);
  }
  return true;
}

}  // namespace pmhost
