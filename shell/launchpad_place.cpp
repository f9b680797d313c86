#include "shell/launchpad_place.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "kernel/doscalls.h"
#include "kernel/whole_file.h"

namespace shell {
namespace {

// Room left below the pad at its default place, for a task bar along the screen's bottom.
constexpr LONG kBottomMargin = 40;

LONG Overlap(LONG a0, LONG a1, LONG b0, LONG b1) {
  return std::max<LONG>(0, std::min(a1, b1) - std::max(a0, b0));
}

RECTL Primary(const std::vector<RECTL>& monitors) {
  return monitors.empty() ? RECTL{} : monitors.front();
}

}  // namespace

std::string PlaceFilePath() {
  return pmhost::HomeFilePath("launchpad");
}

std::optional<POINTL> ReadPlace(const std::string& path) {
  std::string text;
  if (pmhost::kernel::ReadWholeFile(path, &text, pmhost::kernel::kTextFileLimit) !=
      pmhost::kernel::WholeFileRead::kRead) {
    return std::nullopt;
  }
  return ParsePlace(text);
}

std::optional<POINTL> ParsePlace(std::string_view text) {
  // Two whole numbers, each after any blanks; what follows them does not matter. strtol reads up
  // to a terminating zero, which a copy has.
  const std::string copy(text);
  LONG xy[2];
  const char* at = copy.c_str();
  for (LONG& value : xy) {
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(at, &end, 10);
    if (end == at || errno == ERANGE) return std::nullopt;
    value = static_cast<LONG>(std::clamp<long>(number, -kFarthestPlace, kFarthestPlace));
    at = end;
  }
  return POINTL{xy[0], xy[1]};
}

bool WritePlace(const std::string& path, POINTL pad) {
  char text[48];
  std::snprintf(text, sizeof text, "%ld %ld\n", static_cast<long>(pad.x), static_cast<long>(pad.y));
  return pmhost::kernel::WriteFileReplacing(path, text);
}

RECTL MonitorHolding(const RECTL& area, const std::vector<RECTL>& monitors) {
  RECTL best = Primary(monitors);
  long long most = 0;
  for (const RECTL& m : monitors) {
    long long shared = static_cast<long long>(Overlap(area.xLeft, area.xRight, m.xLeft, m.xRight)) *
                       Overlap(area.yBottom, area.yTop, m.yBottom, m.yTop);
    if (shared > most) {
      most = shared;
      best = m;
    }
  }
  if (most > 0) return best;
  // On none of them (a monitor unplugged): the nearest one.
  long long nearest = -1;
  for (const RECTL& m : monitors) {
    long long dx = std::max(
        {0L, static_cast<long>(m.xLeft - area.xRight), static_cast<long>(area.xLeft - m.xRight)});
    long long dy = std::max(
        {0L, static_cast<long>(m.yBottom - area.yTop), static_cast<long>(area.yBottom - m.yTop)});
    if (nearest < 0 || dx + dy < nearest) {
      nearest = dx + dy;
      best = m;
    }
  }
  return best;
}

POINTL PullOntoScreen(POINTL pad, LONG cx, LONG cy, const std::vector<RECTL>& monitors) {
  RECTL m = MonitorHolding({pad.x, pad.y, pad.x + cx, pad.y + cy}, monitors);
  // A pad larger than its monitor keeps its lower-left corner on it.
  pad.x = std::max(m.xLeft, std::min(pad.x, m.xRight - cx));
  pad.y = std::max(m.yBottom, std::min(pad.y, m.yTop - cy));
  return pad;
}

POINTL DefaultPlace(LONG cx, LONG cy, const std::vector<RECTL>& monitors) {
  RECTL m = Primary(monitors);
  POINTL pad{m.xLeft + (m.xRight - m.xLeft - cx) / 2, m.yBottom + kBottomMargin};
  return PullOntoScreen(pad, cx, cy, monitors);
}

LONG DrawerBottom(POINTL pad, LONG padCx, LONG padCy, LONG drawerCy,
                  const std::vector<RECTL>& monitors) {
  RECTL m = MonitorHolding({pad.x, pad.y, pad.x + padCx, pad.y + padCy}, monitors);
  bool roomAbove = pad.y + padCy + drawerCy <= m.yTop;
  bool roomBelow = pad.y - drawerCy >= m.yBottom;
  return roomAbove || !roomBelow ? pad.y + padCy : pad.y - drawerCy;
}

}  // namespace shell
