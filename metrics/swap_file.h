// The swap file that ReadSwapPath found at start-up, for this folder's readings. ReadSwapPath
// writes both on the shell thread before the update thread exists; the swap file's size and the
// drive figures read them on the update thread afterwards. Nothing writes them after the start,
// so no lock guards them.
#pragma once

#include "os2def.h"

inline constexpr int SWAP_PATH_SIZE = 260;
extern char SwapFilePath[SWAP_PATH_SIZE];
extern LLONG SwapMinFree;
