/*
 * Creates the headless driver, handing it the caller's sink unchanged.
 */
#include "display/headless_display.h"

namespace pmhost {

std::unique_ptr<DisplayDriver> CreateHeadlessDisplay(InputSink* sink) {
  return std::make_unique<HeadlessDisplay>(sink);
}

}  // namespace pmhost
