// The rendering's module-wide state.
#include "render/render.h"

PanelLayoutData PanelLayout;
std::atomic<ULONG> RepaintAllPending{0};
std::atomic<LONG> CpuScale{0};
std::atomic<ULONG> NoticeDismissed{0};
