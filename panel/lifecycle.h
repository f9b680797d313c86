// What the class's shell methods do once the parent has had its turn.
#pragma once

#include "os2def.h"

// A drawer window was handed to the class: attach the panel to drawer 0 as the lifecycle state
// says (first attach, bare panel window, or full re-attach); anything else changes nothing.
void DrawerHandedOver(ULONG drawer, HWND drawerWindow);
