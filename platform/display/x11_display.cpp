#include "display/display_driver.h"

namespace pmhost {

std::unique_ptr<DisplayDriver> CreateX11Display(InputSink*, std::string* error) {
  if (error != nullptr) *error = "the x11 display is not available yet";
  return nullptr;
}

}  // namespace pmhost
