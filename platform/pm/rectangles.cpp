// Rectangle arithmetic for update regions and visible areas (right and top exclusive).
#include <algorithm>

#include "pm/window_manager.h"

namespace pmhost {

RECTL Intersect(const RECTL& a, const RECTL& b) {
  return {std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom), std::min(a.xRight, b.xRight),
          std::min(a.yTop, b.yTop)};
}

RECTL Union(const RECTL& a, const RECTL& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return {std::min(a.xLeft, b.xLeft), std::min(a.yBottom, b.yBottom), std::max(a.xRight, b.xRight),
          std::max(a.yTop, b.yTop)};
}

void Subtract(std::vector<RECTL>& from, const RECTL& cut) {
  if (IsEmpty(cut)) return;
  std::vector<RECTL> out;
  out.reserve(from.size() + 4);
  for (const RECTL& r : from) {
    RECTL hole = Intersect(r, cut);
    if (IsEmpty(hole)) {
      out.push_back(r);
      continue;
    }
    // Up to four pieces: the full-width bands below and above the hole, then its two sides.
    if (r.yBottom < hole.yBottom) out.push_back({r.xLeft, r.yBottom, r.xRight, hole.yBottom});
    if (hole.yTop < r.yTop) out.push_back({r.xLeft, hole.yTop, r.xRight, r.yTop});
    if (r.xLeft < hole.xLeft) out.push_back({r.xLeft, hole.yBottom, hole.xLeft, hole.yTop});
    if (hole.xRight < r.xRight) out.push_back({hole.xRight, hole.yBottom, r.xRight, hole.yTop});
  }
  from.swap(out);
}

}  // namespace pmhost
