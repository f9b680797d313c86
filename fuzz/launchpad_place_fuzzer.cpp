// The LaunchPad's kept place ($PMSHELL_HOME/launchpad): whatever the file holds, a place read
// from it lies within reach of the screens, is brought whole onto the monitor that holds most
// of it on every layout of monitors, and, written back, reads the same. UBSan watches the
// arithmetic of the edges on the way.
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_folder.h"
#include "shell/launchpad_place.h"

namespace {

constexpr LONG kPadCx = 160;
constexpr LONG kPadCy = 36;
constexpr LONG kDrawerCy = 80;

// One monitor, two side by side, two stacked with a negative origin, and one smaller than the pad.
const std::vector<std::vector<RECTL>> kLayouts = {
    {{0, 0, 1920, 1080}},
    {{0, 0, 1280, 1024}, {1280, 0, 2304, 768}},
    {{-1024, -768, 0, 0}, {-1024, 0, 0, 768}},
    {{0, 0, 100, 20}},
};

void CheckOnScreen(POINTL place, const std::vector<RECTL>& monitors) {
  const POINTL pulled = shell::PullOntoScreen(place, kPadCx, kPadCy, monitors);
  const RECTL m =
      shell::MonitorHolding({pulled.x, pulled.y, pulled.x + kPadCx, pulled.y + kPadCy}, monitors);
  // Whole on its monitor, or, where the pad is the larger, its lower-left corner there.
  FUZZ_CHECK(pulled.x >= m.xLeft && pulled.y >= m.yBottom, "left or below its monitor");
  FUZZ_CHECK(pulled.x + kPadCx <= m.xRight || pulled.x == m.xLeft, "right of its monitor");
  FUZZ_CHECK(pulled.y + kPadCy <= m.yTop || pulled.y == m.yBottom, "above its monitor");
  const LONG drawer = shell::DrawerBottom(pulled, kPadCx, kPadCy, kDrawerCy, monitors);
  FUZZ_CHECK(drawer == pulled.y + kPadCy || drawer == pulled.y - kDrawerCy,
             "a drawer away from its pad");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzFolder folder;
  const std::optional<POINTL> place = shell::ParsePlace(AsText(data, size));
  if (!place) return 0;
  FUZZ_CHECK(place->x >= -shell::kFarthestPlace && place->x <= shell::kFarthestPlace, "x");
  FUZZ_CHECK(place->y >= -shell::kFarthestPlace && place->y <= shell::kFarthestPlace, "y");
  for (const std::vector<RECTL>& monitors : kLayouts) CheckOnScreen(*place, monitors);

  const std::string path = (folder.Path() / "launchpad").string();
  FUZZ_CHECK(shell::WritePlace(path, *place), "the place was not written");
  const std::optional<POINTL> reread = shell::ReadPlace(path);
  FUZZ_CHECK(reread && reread->x == place->x && reread->y == place->y,
             "the place does not read back the same");
  return 0;
}
