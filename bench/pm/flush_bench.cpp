// Putting a dirty 64 x 64 area of a window's surface on an X server (a private Xvfb): the copy
// out of the surface, the shared-memory put and the round trip that frees the buffer again.
#include <benchmark/benchmark.h>

#include "display/x11_output.h"
#include "tests/display/xvfb_server.h"

namespace {

void BM_FlushDirty64x64(benchmark::State& state) {
  XvfbServer server;
  if (server.name().empty()) {
    state.SkipWithError("Xvfb is not available");
    return;
  }
  std::string error;
  auto out = pmhost::X11Output::Open(server.name().c_str(), 1, &error);
  if (!out) {
    state.SkipWithError(error.c_str());
    return;
  }
  pmhost::TopLevelPlace place{100, 100, 446, 80, true};
  pmhost::X11Window* window = out->CreateWindow(place, "bench");
  pmhost::Surface* surface = pmhost::CreateSurface(446, 80);
  out->Flush(window, surface, true);
  out->Sync();
  bool dark = false;
  for (auto _ : state) {
    {
      // The pels change each time: a flush sends only pels that differ from what it last put.
      std::lock_guard<std::mutex> guard(surface->lock);
      cairo_t* cr = cairo_create(surface->image);
      dark = !dark;
      cairo_set_source_rgb(cr, dark ? 0.2 : 0.8, 0.5, 0.5);
      cairo_rectangle(cr, 194, 80 - 72, 64, 64);  // image rows run top-down
      cairo_fill(cr);
      cairo_destroy(cr);
      surface->MarkDirty({194, 8, 258, 72});  // where the clock sits in the drawer
    }
    out->Flush(window, surface, false);
  }
  state.counters["shm"] = out->usesShm() ? 1 : 0;
  out->DestroyWindow(window);
  pmhost::DestroySurface(surface);
}
BENCHMARK(BM_FlushDirty64x64)->Unit(benchmark::kMicrosecond);

}  // namespace
