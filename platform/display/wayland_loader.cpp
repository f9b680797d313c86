// CreateWaylandDisplay of a build with the Wayland driver: loads the driver's module from beside
// libpmhost.
#include <memory>
#include <string>

#include "display/display_driver.h"
#include "display/wayland_module.h"
#include "kernel/module_beside.h"

namespace pmhost {

std::unique_ptr<DisplayDriver> CreateWaylandDisplay(InputSink* sink, std::string* error) {
  std::string why;
  void* entry =
      kernel::LoadEntryBeside(reinterpret_cast<const void*>(&CreateWaylandDisplay),
                              kWaylandModuleFile, kWaylandModuleEntry, "the Wayland driver", &why);
  if (entry == nullptr) {
    if (error != nullptr) *error = why;
    return nullptr;
  }
  auto create = reinterpret_cast<decltype(&pmhost_wayland_create_display)>(entry);
  return std::unique_ptr<DisplayDriver>(create(sink, error));
}

}  // namespace pmhost
