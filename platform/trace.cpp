#include "trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace pmhost {
namespace {

// ",pm,gpi," so that an area matches only as a whole word.
const std::string& TracedAreas() {
  static const std::string areas = [] {
    const char* value = std::getenv("PMSHELL_TRACE");
    return "," + std::string(value != nullptr ? value : "") + ",";
  }();
  return areas;
}

}  // namespace

bool TraceOn(const char* area) {
  const std::string& areas = TracedAreas();
  if (areas.size() <= 2) return false;
  return areas.find(",all,") != std::string::npos ||
         areas.find("," + std::string(area) + ",") != std::string::npos;
}

void Trace(const char* area, const char* format, ...) {
  if (!TraceOn(area)) return;
  char message[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  // One write per line, so that lines from several threads do not mix.
  std::fprintf(stderr, "pmshell[%s]: %s\n", area, message);
}

}  // namespace pmhost
