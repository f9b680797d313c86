// The panel's online help: one help instance, made on the first request (a "help" button, a
// double click on the gauge panel, or the settings notebook's opening) and ended when the Clock
// page closes or the panel window goes away. It is associated with the gauge panel window and
// with the open settings notebook, so F1 there finds it.
//
// State: `HelpInstance` and the notebook it serves are written and read only here, on the
// shell's window thread, which runs every caller below; no lock. Tests read HelpInstance.
#pragma once

#include "os2def.h"

// Null when there is none.
extern HWND HelpInstance;

// Creates HelpInstance if there is none, with the help library beside the class library
// (CompanionFiles.help). The library's directory is made current for the creation and then given
// back. A failed creation, or one without a registered library, leaves HelpInstance null, and
// the next call tries again.
void EnsureHelpInstance();
void DestroyHelpInstance();

// EnsureHelpInstance, then the panel shown; nothing when there is no instance.
void ShowHelpPanel(ULONG panel);

// The settings notebook now open: the help instance is made if there is none, so that F1 in the
// notebook's pages finds it, and it answers F1 there for as long as it lives.
void OfferHelpInNotebook(HWND notebook);
