// The Wayland driver of a build without Wayland's libraries.
#include "display/display_driver.h"

namespace pmhost {

std::unique_ptr<DisplayDriver> CreateWaylandDisplay(InputSink*, std::string* error) {
  if (error != nullptr) *error = "this pmshell was built without the Wayland display";
  return nullptr;
}

}  // namespace pmhost
