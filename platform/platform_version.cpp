// The release of the host platform, for pmshell's --version and bug reports.
#include "pm/win.h"

namespace pmhost {
const char* PlatformVersion() {
  return "1.0";
}
}  // namespace pmhost
