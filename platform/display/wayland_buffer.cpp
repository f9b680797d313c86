/*
 * Copies a window's changed pels into one of two shared-memory buffers and hands that buffer out
 * for the compositor to show. A slot is busy from Draw() until the compositor's release event
 * reaches Released(). Whatever one slot receives is added to the other's stale area, so the slots
 * catch up with each other when they take turns.
 */
#include "display/wayland_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace pmhost {
namespace {

bool Empty(const RECTL& r) {
  return r.xLeft >= r.xRight || r.yBottom >= r.yTop;
}

RECTL Union(const RECTL& a, const RECTL& b) {
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  return RECTL{std::min(a.xLeft, b.xLeft), std::min(a.yBottom, b.yBottom),
               std::max(a.xRight, b.xRight), std::max(a.yTop, b.yTop)};
}

// Copies `area` (surface pels) of the image into the buffer, enlarged by `scale`.
void CopyArea(const unsigned char* pels, int pelStride, LONG surfaceHeight, const RECTL& area,
              int scale, unsigned char* to, int toStride) {
  // Flips to image rows: with a height of 100, yBottom 10 and yTop 30 give rows 70 to 89.
  int firstRow = static_cast<int>(surfaceHeight - area.yTop);
  int lastRow = static_cast<int>(surfaceHeight - area.yBottom);
  std::size_t cx = static_cast<std::size_t>(area.xRight - area.xLeft);
  for (int row = firstRow; row < lastRow; ++row) {
    const auto* from =
        reinterpret_cast<const std::uint32_t*>(pels + static_cast<std::size_t>(row) * pelStride) +
        area.xLeft;
    // Each source row is written `scale` times, and each pel in it is repeated `scale` times.
    for (int dy = 0; dy < scale; ++dy) {
      auto* line = reinterpret_cast<std::uint32_t*>(
                       to + static_cast<std::size_t>(row * scale + dy) * toStride) +
                   area.xLeft * scale;
      if (scale == 1) {
        std::memcpy(line, from, cx * 4);
        continue;
      }
      for (std::size_t x = 0; x < cx; ++x) std::fill_n(line + x * scale, scale, from[x]);
    }
  }
}

}  // namespace

// Until this event the compositor may still read the memory, so Draw() passes over the slot.
void WaylandBuffers::Released(void* data, wl_buffer*) {
  auto* slot = static_cast<Slot*>(data);
  slot->busy = false;
}

// Replaces the slot's buffer with one of the given size. On failure the slot is left empty, with
// size 0, so the next Draw() tries again.
bool WaylandBuffers::Make(Slot* slot, int width, int height) {
  Free(slot);
  int stride = width * 4;
  std::size_t size = static_cast<std::size_t>(stride) * height;
  int fd = memfd_create("pmshell-wayland", MFD_CLOEXEC);
  if (fd < 0) return false;
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    close(fd);
    return false;
  }
  void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) {
    close(fd);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<std::int32_t>(size));
  slot->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's memory alive, and the mapping outlasts the descriptor, so both can
  // go now.
  wl_shm_pool_destroy(pool);
  close(fd);
  static const wl_buffer_listener listener{Released};
  // The listener keeps the slot's address, which holds because the slots are members of an object
  // that can't be copied.
  wl_buffer_add_listener(slot->buffer, &listener, slot);
  slot->data = static_cast<unsigned char*>(data);
  slot->size = size;
  slot->width = width;
  slot->height = height;
  slot->stride = stride;
  slot->busy = false;
  return true;
}

void WaylandBuffers::Free(Slot* slot) {
  if (slot->buffer != nullptr) wl_buffer_destroy(slot->buffer);
  if (slot->data != nullptr) munmap(slot->data, slot->size);
  *slot = Slot{};
}

// Destroyed buffers send no release event, so there is nothing left to wait for.
void WaylandBuffers::Drop() {
  for (Slot& s : slots_) Free(&s);
  waiting_ = false;
}

wl_buffer* WaylandBuffers::Draw(Surface* surface, int scale, bool all, RECTL* damage) {
  std::lock_guard<std::mutex> guard(surface->lock);
  const RECTL whole{0, 0, surface->width, surface->height};
  RECTL area = all ? whole : surface->dirty;
  if (Empty(area)) return nullptr;
  int width = static_cast<int>(surface->width) * scale;
  int height = static_cast<int>(surface->height) * scale;
  Slot* slot = nullptr;
  for (Slot& s : slots_) {
    // A slot without a buffer counts as free. The first free slot is taken unless the later one
    // fits exactly.
    if (s.buffer != nullptr && s.busy) continue;
    // Prefer a buffer of the right size: it needs only what it lacks.
    if (slot == nullptr || (s.width == width && s.height == height)) slot = &s;
  }
  if (slot == nullptr) {
    waiting_ = true;  // the area stays dirty for when a buffer comes back
    return nullptr;
  }
  waiting_ = false;
  if (slot->width != width || slot->height != height) {
    if (!Make(slot, width, height)) return nullptr;
    slot->stale = whole;
    // The other buffer has the old size and will be made anew when it is next used.
  }
  // Cleared only once a buffer is certain; the earlier returns leave the area dirty for another
  // try.
  surface->dirty = RECTL{};
  cairo_surface_flush(surface->image);
  // If the other slot received the last change and this one receives the next, this one must copy
  // both. The damage still names only `area`, since the compositor has already shown the earlier
  // change.
  RECTL copy = Union(area, slot->stale);
  CopyArea(cairo_image_surface_get_data(surface->image),
           cairo_image_surface_get_stride(surface->image), surface->height, copy, scale, slot->data,
           slot->stride);
  slot->stale = RECTL{};
  for (Slot& s : slots_) {
    if (&s != slot) s.stale = Union(s.stale, area);
  }
  // The caller has to attach and commit the buffer, or no release will come.
  slot->busy = true;
  *damage = RECTL{area.xLeft * scale, (surface->height - area.yTop) * scale, area.xRight * scale,
                  (surface->height - area.yBottom) * scale};
  return slot->buffer;
}

}  // namespace pmhost
