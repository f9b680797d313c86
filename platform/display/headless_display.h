// The display without a screen: surfaces stay in memory, where tests read them and snapshots
// are taken; flushing has nothing to do. What a user would do comes from tests
// (pm/testing_hooks.h) and reaches the window manager through the input sink that the display
// was made with, as X events do on the x11 display.
#pragma once

#include <atomic>

#include "display/display_driver.h"
#include "pmhost_api.h"

PMHOST_API_BEGIN

namespace pmhost {

class HeadlessDisplay final : public DisplayDriver {
 public:
  static constexpr LONG kScreenWidth = 1920;
  static constexpr LONG kScreenHeight = 1080;

  explicit HeadlessDisplay(InputSink* sink) : sink_(sink) {}

  void AddTopLevel(HWND, std::shared_ptr<Surface>, const TopLevelPlace&,
                   const std::string&) override {}
  void RemoveTopLevel(HWND) override {}
  void PlaceTopLevel(HWND, std::shared_ptr<Surface>, const TopLevelPlace&) override {}
  void SetTitle(HWND, const std::string&) override {}
  void SetUndecorated(HWND, bool) override {}
  void SurfaceChanged(HWND) override {}
  LONG ScreenWidth() const override { return kScreenWidth; }
  LONG ScreenHeight() const override {
    LONG height = screenHeight_.load(std::memory_order_relaxed);
    return height > 0 ? height : kScreenHeight;
  }

  // Where the user's input goes, in top-level pels as a display reports it.
  InputSink& Input() const { return *sink_; }
  // A screen of another height, to reach the layouts of low and tall screens; 0 gives back the
  // default height.
  void SetScreenHeight(LONG height) { screenHeight_.store(height, std::memory_order_relaxed); }

 private:
  InputSink* sink_;
  std::atomic<LONG> screenHeight_{0};
};

}  // namespace pmhost

PMHOST_API_END
