// The kernel's idle time of all processors, as the processor-load meter counts it.
#pragma once

#include "os2def.h"

// The idle time of all processors together, in ticks of the high-resolution timer, as a 32-bit
// count that wraps. The meter only ever uses the difference of two readings.
ULONG ReadIdleCount();
