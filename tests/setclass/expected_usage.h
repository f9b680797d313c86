// The registration tool's usage text, byte for byte, as both its unit and process tests expect it.
#pragma once

inline constexpr const char kExpectedUsage[] =
    "\nto register or derigster the Lumaris follow these few steps:\n"
    "\n - copy all files to a local harddisk"
    "\n - move into the directory where You put the files"
    "\n - call setclass"
    "\n\nusage:"
    "\nsetclass -r     registration"
    "\nsetclass -d     deregistration\n";
