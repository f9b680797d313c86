// What the producers of the four figures share: recording a changed reading into its item.
#pragma once

#include "metrics/metrics.h"

// Stores `reading` into item `id`, formats it in the panel's unit and raises `redrawBit`, unless
// the item has already shown this very reading. Returns whether the reading was new. The caller
// holds GaugeLock.
bool RecordReading(MetricId id, LLONG reading, ULONG redrawBit);
