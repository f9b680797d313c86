// Everything that setclass writes, each text with its line feeds before and after.
#pragma once

namespace setclass {

inline constexpr const char* kRegistrationFailed = "\nobject class registration failed !\n";
// Left without a closing line feed because another message follows in either case;
// kReplacedLaunchPad and kReplacementFailed bring their own leading one.
inline constexpr const char* kRegistrationDone = "\nLumaris object class registration done !";
inline constexpr const char* kReplacedLaunchPad = "\nreplaced LaunchPad with Lumaris !";
// Ends both successful runs. Its first line feed finishes the line that the message before left
// open, the second makes a blank line.
inline constexpr const char* kReboot = "\n\nREBOOT !!\n";
inline constexpr const char* kReplacementFailed = "\n\nreplacement failed !";
inline constexpr const char* kDeregistered = "\nLumaris object class deregistrated !\n";
inline constexpr const char* kRecreationFailed = "\n\nRecreation of LaunchPad failed !\n";
inline constexpr const char* kReplacedLumaris = "\nreplaced Lumaris with LaunchPad !";
inline constexpr const char* kDeregistrationDone =
    "\nderegistration of Lumaris object class done !";
inline constexpr const char* kDeregistrationFailed =
    "\n\nderegistration of Lumaris object class failed !";

// The pieces are printed in this order with nothing between them, so each needs its own leading
// line feed. The first also ends with one, which puts a blank line before the steps.
inline constexpr const char* kUsage[] = {
    "\nto register or derigster the Lumaris follow these few steps:\n",
    "\n - copy all files to a local harddisk",
    "\n - move into the directory where You put the files",
    "\n - call setclass",
    "\n\nusage:",
    "\nsetclass -r     registration",
    "\nsetclass -d     deregistration\n",
};

}  // namespace setclass
