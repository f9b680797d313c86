// The MEM and SFS figures: free memory and the size of the swap file.
#include "kernel/doscalls.h"
#include "metrics/metric_reading.h"

void UpdateFreeMemory() {
  ULLONG available = 0;
  if (DosMemAvail(&available) != NO_ERROR) return;
  RecordReading(METRIC_MEM, static_cast<LLONG>(available), REDRAW_MEM);
}

void UpdateSwapFileSize() {
  if (SwapFilePath[0] == '\0') return;
  FILESTATUS3L status;
  if (DosQueryPathInfo(SwapFilePath, FIL_STANDARDL, &status, sizeof status) != NO_ERROR) return;
  RecordReading(METRIC_SFS, static_cast<LLONG>(status.cbFile), REDRAW_SFS);
}
