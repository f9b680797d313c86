// The object's own pages in its settings notebook, "~Clock" and "~eMail": dialogs from the
// library's resources that show and edit PanelSettings in memory. The Clock page's "seconds"
// takes effect at once; everything else is taken from the pages when they close. They run on the
// shell's window thread while the update thread reads the settings: the flags and numbers are
// atomic and the texts are replaced under SettingsTextLock.
#pragma once

#include "os2def.h"

// Inserts both pages in front of the notebook's last page with a major tab.
void AddLumarisSettingsPages(HWND notebook);

void FillClockPage(HWND page, bool defaults);
void FillMailPage(HWND page, bool defaults);
MRESULT ClockPageProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT MailPageProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
