#include <cstdarg>
#include <cstdio>

#include "som/som.h"

long SOM_TraceLevel = 0;

int somPrintf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  int written = std::vprintf(format, arguments);
  va_end(arguments);
  // Trace lines must be visible at once, also when standard output is a pipe.
  std::fflush(stdout);
  return written;
}
