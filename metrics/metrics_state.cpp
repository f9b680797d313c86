// The metrics' module-wide state.
#include "metrics/metrics.h"
#include "metrics/swap_file.h"

MetricItem MetricItems[4];
DriveEntry* DriveTable = nullptr;
LONG DriveCount = 0;
std::atomic<ULONG> RedrawMask{0};
std::mutex GaugeLock;

char SwapFilePath[SWAP_PATH_SIZE] = {};
LLONG SwapMinFree = 0;
LONG SwapDriveNumber = -1;
LONG SwapFileAngle = 0;
LONG SwapAvailAngle = 0;

void ResetMetricsForTest() {
  for (MetricItem& item : MetricItems) item = MetricItem{};
  // The table lives as long as the library; only a test that starts over may drop it.
  delete[] DriveTable;
  DriveTable = nullptr;
  DriveCount = 0;
  RedrawMask.store(0);
  SwapFilePath[0] = '\0';
  SwapMinFree = 0;
  SwapDriveNumber = -1;
  SwapFileAngle = 0;
  SwapAvailAngle = 0;
}
