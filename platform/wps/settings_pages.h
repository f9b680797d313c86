// The LaunchPad's own pages in an object's settings notebook: "~LaunchPad" (whether the pad
// floats above other windows) and "~General" (the pad's title). Each is a dialog made from a
// template; a change takes effect at once.
#pragma once

#include "os2def.h"
#include "wps/wps.h"

namespace pmhost {

// Adds the pages at the end of the notebook, the last one "~General" with a major tab. False
// when the notebook refused a page.
BOOL AddLaunchPadSettingsPages(WPObject* object, HWND hwndNotebook);

// Ids of the pages and their items.
inline constexpr ULONG kLaunchPadPageId = 300;
inline constexpr ULONG kFloatCheckBoxId = 301;
inline constexpr ULONG kGeneralPageId = 400;
inline constexpr ULONG kTitleFieldId = 402;

}  // namespace pmhost
