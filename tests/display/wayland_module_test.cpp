// The Wayland driver is a module of libpmhost's own folder, loaded only when a Wayland display is
// asked for: a process on the headless display or on X never maps it or the Wayland libraries,
// and asking for Wayland reaches the driver (which here finds no compositor).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "pm/win.h"
#include "testclass/loaded_objects.h"
#include "testclass/scratch_dir.h"
#include "xvfb_server.h"

namespace {

using testing_loaded::Mapped;

TEST(WaylandModule, OnlyAWaylandDisplayLoadsTheDriverAndItsLibraries) {
  // A compositor socket that is not there.
  testing_scratch::ScratchDir runtime;
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  setenv("WAYLAND_DISPLAY", "wayland-absent", 1);
  HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);

  ASSERT_EQ(pmhost::StartDisplay(pmhost::DisplayKind::kHeadless, nullptr),
            pmhost::DisplayKind::kHeadless);
  XvfbServer server;
  if (!server.name().empty()) {
    setenv("DISPLAY", server.name().c_str(), 1);
    std::string error;
    EXPECT_EQ(pmhost::StartDisplay(pmhost::DisplayKind::kX11, &error), pmhost::DisplayKind::kX11)
        << error;
    pmhost::StartDisplay(pmhost::DisplayKind::kHeadless, nullptr);
  }
  EXPECT_FALSE(Mapped("libpmhost-wayland")) << "mapped without a Wayland display";
  EXPECT_FALSE(Mapped("libwayland-client")) << "mapped without a Wayland display";
  EXPECT_FALSE(Mapped("libxkbcommon")) << "mapped without a Wayland display";

  std::string error;
  EXPECT_EQ(pmhost::StartDisplay(pmhost::DisplayKind::kWayland, &error),
            pmhost::DisplayKind::kHeadless);
#if LUMARIS_WAYLAND_MODULE
  EXPECT_TRUE(Mapped("libpmhost-wayland"));
  EXPECT_NE(error.find("cannot connect to the Wayland compositor wayland-absent"),
            std::string::npos)
      << error;
#else
  EXPECT_EQ(error, "this pmshell was built without the Wayland display");
#endif
}

}  // namespace
