// A window's pels in shared memory for the compositor. Two buffers, so that one can be drawn
// while the compositor still reads the other; each remembers the area that changed since it
// was last drawn, so a paint copies and sends only what changed. Used under the driver's
// connection lock; takes only the surface's lock.
#pragma once

#include <wayland-client.h>

#include <cstddef>

#include "display/surface.h"

namespace pmhost {

class WaylandBuffers {
 public:
  explicit WaylandBuffers(wl_shm* shm) : shm_(shm) {}
  ~WaylandBuffers() { Drop(); }
  WaylandBuffers(const WaylandBuffers&) = delete;
  WaylandBuffers& operator=(const WaylandBuffers&) = delete;

  // Copies the surface's dirty area (all of it when `all`) into a free buffer, each pel as a
  // `scale` x `scale` block, and returns that buffer with the area in buffer pixels (top-left
  // origin) in *damage. Null when nothing changed, or when the compositor still holds both
  // buffers: the dirty area is then kept for the next call, made once one comes back.
  wl_buffer* Draw(Surface* surface, int scale, bool all, RECTL* damage);
  // Whether a Draw() found both buffers busy since the last one that drew.
  bool waiting() const { return waiting_; }
  void Drop();

 private:
  struct Slot {
    wl_buffer* buffer = nullptr;
    unsigned char* data = nullptr;
    std::size_t size = 0;
    int width = 0, height = 0, stride = 0;
    bool busy = false;
    RECTL stale{};  // surface pels, lower-left origin; what this buffer lacks
  };
  static void Released(void* data, wl_buffer* buffer);
  bool Make(Slot* slot, int width, int height);
  void Free(Slot* slot);

  wl_shm* shm_;
  Slot slots_[2];
  bool waiting_ = false;
};

}  // namespace pmhost
