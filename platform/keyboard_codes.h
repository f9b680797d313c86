// The keys of WM_CHAR (see pm/win.h): KC_* flags, virtual keys and the packing of mp2. Apart
// from the window manager so that the display drivers, which translate their keyboards into
// these, need not include it.
#pragma once

#include "os2def.h"

inline constexpr USHORT KC_CHAR = 0x0001;
inline constexpr USHORT KC_VIRTUALKEY = 0x0002;
inline constexpr USHORT KC_SHIFT = 0x0008;
inline constexpr USHORT KC_CTRL = 0x0010;
inline constexpr USHORT KC_ALT = 0x0020;
inline constexpr USHORT KC_KEYUP = 0x0040;

inline constexpr USHORT VK_BACKSPACE = 0x05;
inline constexpr USHORT VK_TAB = 0x06;
inline constexpr USHORT VK_BACKTAB = 0x07;  // Shift+Tab
inline constexpr USHORT VK_NEWLINE = 0x08;  // Enter on the main keyboard
inline constexpr USHORT VK_ESC = 0x0F;
inline constexpr USHORT VK_SPACE = 0x10;
inline constexpr USHORT VK_PAGEUP = 0x11;
inline constexpr USHORT VK_PAGEDOWN = 0x12;
inline constexpr USHORT VK_END = 0x13;
inline constexpr USHORT VK_HOME = 0x14;
inline constexpr USHORT VK_LEFT = 0x15;
inline constexpr USHORT VK_UP = 0x16;
inline constexpr USHORT VK_RIGHT = 0x17;
inline constexpr USHORT VK_DOWN = 0x18;
inline constexpr USHORT VK_INSERT = 0x1A;
inline constexpr USHORT VK_DELETE = 0x1B;
inline constexpr USHORT VK_ENTER = 0x1E;  // Enter on the numeric keypad
inline constexpr USHORT VK_F1 = 0x20;

static_assert(sizeof(MPARAM) >= 8, "WM_CHAR packs a UTF-8 character and a key into mp2");
constexpr MPARAM MPFROMCHAR(ULONG utf8, USHORT vk) {
  return static_cast<MPARAM>(utf8) | (static_cast<MPARAM>(vk) << 32);
}
constexpr ULONG CHARFROMMP(MPARAM mp2) {
  return static_cast<ULONG>(mp2 & 0xFFFFFFFFu);
}
constexpr USHORT VKFROMMP(MPARAM mp2) {
  return static_cast<USHORT>((mp2 >> 32) & 0xFFFF);
}
