// The LaunchPad's own pages in an object's settings notebook.
#pragma once

#include "os2def.h"

namespace pmhost {

// Notebook messages and page styles that the shell's pages use.
inline constexpr ULONG kNotebookInsertPage = 0x0355;
inline constexpr ULONG kNotebookSetPageWindow = 0x0360;
inline constexpr ULONG kNotebookSetTabText = 0x0363;
inline constexpr USHORT kPageMajorTab = 0x0040;
inline constexpr USHORT kPageLast = 0x0002;

// Adds the LaunchPad's pages, the last one "~General" with a major tab. False when the notebook
// refused a page.
BOOL AddLaunchPadSettingsPages(HWND hwndNotebook);

}  // namespace pmhost
