// What tests and benchmarks do to the window system beyond its calls: act as the user on the
// headless display (presses, keys, closes and focus, delivered through the display's input as
// a display server's events are), read pels back and change the screen's height. Not platform
// calls: only tests and benchmarks include this header. On another display than the headless
// one, input comes from that display's server: the Inject calls and the screen height do nothing
// there.
#pragma once

#include "os2def.h"
#include "pmhost_api.h"

PMHOST_API_BEGIN

namespace pmhost {

// A press and a release of button 1 or 2, in window pels, as the display driver would report
// it (clicks and double clicks follow from these).
void InjectButton(HWND hwnd, int button, bool down, LONG x, LONG y);
// The same at a given time on the input clock (milliseconds), to test double-click timing.
void InjectButtonAt(HWND hwnd, int button, bool down, LONG x, LONG y, ULONG timeMs);
// The pointer moved to (x, y) in desktop pels, as the display reports it while a button is
// held: the window the button was pressed on gets WM_MOUSEMOVE (see the display's input).
void InjectPointerMove(LONG x, LONG y);
// The window manager's close request for a top-level window.
void InjectClose(HWND topLevel);
// The display's keyboard coming to (`gained`) or leaving a top-level window.
void InjectFocus(HWND topLevel, bool gained);
// A key pressed in the top-level window that holds `hwnd`, as the display driver would report
// it: it reaches that window's focus window as WM_CHAR. `utf8` as in MPFROMCHAR.
void InjectKey(HWND hwnd, USHORT kcFlags, ULONG utf8, USHORT vk);
// Every character of a UTF-8 text typed in turn, as InjectKey with KC_CHAR.
void InjectText(HWND hwnd, const char* utf8);

// The colour of one pel of a window, in window pels (lower-left origin), as 0xRRGGBB; -1 when
// the window or the pel does not exist. Reads what has been drawn, without waiting for paints.
long ReadPel(HWND hwnd, LONG x, LONG y);

// The headless screen's height (SV_CYSCREEN), to reach the layouts of low and tall screens;
// 0 gives back the default. A display started later has the default again.
void SetHeadlessScreenHeight(LONG height);

}  // namespace pmhost

PMHOST_API_END
