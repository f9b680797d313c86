// The display without a screen: surfaces stay in memory, where tests read them and snapshots
// are taken; flushing has nothing to do.
#include "display/display_driver.h"

namespace pmhost {
namespace {

class HeadlessDisplay final : public DisplayDriver {
 public:
  void AddTopLevel(HWND, std::shared_ptr<Surface>, const TopLevelPlace&,
                   const std::string&) override {}
  void RemoveTopLevel(HWND) override {}
  void PlaceTopLevel(HWND, std::shared_ptr<Surface>, const TopLevelPlace&) override {}
  void SetTitle(HWND, const std::string&) override {}
  void SetUndecorated(HWND, bool) override {}
  void SurfaceChanged(HWND) override {}
  LONG ScreenWidth() const override { return 1920; }
  LONG ScreenHeight() const override { return 1080; }
};

}  // namespace

std::unique_ptr<DisplayDriver> CreateHeadlessDisplay() {
  return std::make_unique<HeadlessDisplay>();
}

}  // namespace pmhost
