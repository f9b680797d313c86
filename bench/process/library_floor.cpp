// The least that the panel needs of its libraries, with nothing of ours: a C++ program that
// opens the X display, makes one window, draws text through fontconfig and FreeType and a pie
// sector with Cairo into a 24-bit image and puts it on the window with XShm (XPutImage where the
// server has no shared memory). Like the panel, it asks X for the monitors and draws on a thread
// of its own. It prints its own peak resident memory and proportional memory, so that pmshell's
// figures can be split into what the libraries cost by themselves and what is ours.
//   library_floor [seconds]   (stays that long, redrawing once a second; default 3)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr int kWidth = 422;  // the drawer with the panel in it
constexpr int kHeight = 80;

// The panel's font, asked for as the platform asks: "Helvetica", no antialiasing, full hinting.
cairo_font_face_t* PanelFace() {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("Helvetica"));
  FcPatternAddBool(pattern, FC_ANTIALIAS, FcFalse);
  FcPatternAddBool(pattern, FC_HINTING, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
  FcPatternDestroy(match);
  return face;
}

void Draw(cairo_surface_t* image, cairo_font_face_t* face, int round) {
  cairo_t* cr = cairo_create(image);
  cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
  cairo_paint(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_font_face(cr, face);
  cairo_set_font_size(cr, 10.67);
  // A gauge's pie sector and its outline, as the panel draws them.
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_move_to(cr, 380, 40);
  cairo_arc(cr, 380, 40, 30, 0, 0.1 * (round % 60));
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1);
  cairo_arc(cr, 380.5, 40.5, 30, 0, 6.283185307179586);
  cairo_stroke(cr);
  const std::string text = "12:07:" + std::to_string(10 + round % 50) + "  CPU 12%  Mem 123.4M";
  cairo_move_to(cr, 4, 20);
  cairo_show_text(cr, text.c_str());
  cairo_move_to(cr, 4, 60);
  cairo_show_text(cr, "C: 12.3G  D: 45.6G  Swap 1.2M");
  cairo_destroy(cr);
  cairo_surface_flush(image);
}

long StatusField(const char* file, const char* name) {
  FILE* in = std::fopen(file, "r");
  if (!in) return -1;
  char line[256];
  long value = -1;
  const std::size_t length = std::strlen(name);
  while (std::fgets(line, sizeof line, in)) {
    if (std::strncmp(line, name, length) == 0) value = std::strtol(line + length, nullptr, 10);
  }
  std::fclose(in);
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 3;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "library_floor: cannot open the X display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  int monitors = 0;
  XRRMonitorInfo* monitor = XRRGetMonitors(display, RootWindow(display, screen), True, &monitors);
  if (monitor) XRRFreeMonitors(monitor);
  Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, kWidth, kHeight,
                                      0, 0, WhitePixel(display, screen));
  XMapWindow(display, window);
  GC gc = XCreateGC(display, window, 0, nullptr);

  XShmSegmentInfo shm{};
  XImage* ximage = nullptr;
  const bool useShm = XShmQueryExtension(display) == True;
  if (useShm) {
    ximage = XShmCreateImage(display, visual, 24, ZPixmap, nullptr, &shm, kWidth, kHeight);
    shm.shmid = shmget(IPC_PRIVATE, ximage->bytes_per_line * kHeight, IPC_CREAT | 0600);
    shm.shmaddr = ximage->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    XShmAttach(display, &shm);
    XSync(display, False);
    shmctl(shm.shmid, IPC_RMID, nullptr);
  } else {
    ximage = XCreateImage(display, visual, 24, ZPixmap, 0, nullptr, kWidth, kHeight, 32, 0);
    ximage->data = static_cast<char*>(std::calloc(ximage->bytes_per_line * kHeight, 1));
  }

  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_font_face_t* face = PanelFace();
  std::thread drawing([&] {
    for (int round = 0; round <= seconds; ++round) {
      if (round > 0) sleep(1);
      Draw(image, face, round);
      const unsigned char* pels = cairo_image_surface_get_data(image);
      const int stride = cairo_image_surface_get_stride(image);
      for (int y = 0; y < kHeight; ++y) {
        std::memcpy(ximage->data + y * ximage->bytes_per_line, pels + y * stride, kWidth * 4);
      }
      if (useShm) {
        XShmPutImage(display, window, gc, ximage, 0, 0, 0, 0, kWidth, kHeight, False);
      } else {
        XPutImage(display, window, gc, ximage, 0, 0, 0, 0, kWidth, kHeight);
      }
      XSync(display, False);
    }
  });
  drawing.join();

  const long peak = StatusField("/proc/self/status", "VmHWM:");
  const long pss = StatusField("/proc/self/smaps_rollup", "Pss:");
  std::printf("library floor: peak resident %.2f MiB, PSS %.2f MiB\n", peak / 1024.0, pss / 1024.0);

  cairo_font_face_destroy(face);
  cairo_surface_destroy(image);
  if (useShm) {
    XShmDetach(display, &shm);
    shmdt(shm.shmaddr);
  }
  XCloseDisplay(display);
  return 0;
}
