// The class library's resource ids: its two settings pages and their controls, its help table
// and subtable, and its help panels. The resource script wplumars.rc includes this header too,
// so each number is written here only.
#pragma once

#include "os2def.h"

// The Clock page, dialog ID_CLOCK_PAGE.
inline constexpr ULONG ID_CLOCK_PAGE = 256;
inline constexpr ULONG ID_CLOCK_GROUP = 257;
inline constexpr ULONG ID_CLOCK_ENABLE = 258;
inline constexpr ULONG ID_CLOCK_SECONDS = 259;
inline constexpr ULONG ID_CLOCK_UNDO = 276;
inline constexpr ULONG ID_CLOCK_DEFAULT = 277;
inline constexpr ULONG ID_CLOCK_HELP = 278;

// The eMail page, dialog ID_MAIL_PAGE.
inline constexpr ULONG ID_MAIL_PAGE = 512;
inline constexpr ULONG ID_MAIL_GROUP = 516;
inline constexpr ULONG ID_MAIL_ENABLE = 517;
inline constexpr ULONG ID_MAIL_FILE_LABEL = 518;
inline constexpr ULONG ID_MAIL_FILE = 519;
inline constexpr ULONG ID_MAIL_DELAY_LABEL = 520;
inline constexpr ULONG ID_MAIL_DELAY = 521;
inline constexpr ULONG ID_MAIL_START_READER = 528;
inline constexpr ULONG ID_MAIL_READER = 529;
inline constexpr ULONG ID_MAIL_LOOP_LABEL = 530;
inline constexpr ULONG ID_MAIL_LOOP = 531;
inline constexpr ULONG ID_MAIL_UNDO = 532;
inline constexpr ULONG ID_MAIL_DEFAULT = 533;
inline constexpr ULONG ID_MAIL_HELP = 534;

// Help: the table names the subtable and the extended panel of the gauge panel window; the
// subtable names each window's panel.
inline constexpr ULONG HELP_TABLE_ID = 4096;
inline constexpr ULONG HELP_SUBTABLE_ID = 8192;
inline constexpr ULONG HELP_PANEL_EXTENDED = 1000;
inline constexpr ULONG HELP_PANEL_GAUGES = 1100;
inline constexpr ULONG HELP_PANEL_CLOCK_PAGE = 1200;
inline constexpr ULONG HELP_PANEL_MAIL_PAGE = 1300;
