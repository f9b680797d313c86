// A person's click on the clock window of pmshell's drawer on an X server, through xdotool.
#pragma once

#include <string>

namespace mailprocess {

// The LaunchPad's drawer is 200 x 80 before the panel widens it; the clock window then lies at
// (194, 8) from its lower left, so its middle is at (226, 40) from the drawer's top left.
inline constexpr int kClockMiddleX = 226;
inline constexpr int kClockMiddleY = 40;

// The shell command that moves the pointer onto the clock's middle in `drawer` (an X window id)
// and clicks `xdotoolClick` ("click 1", "click --repeat 2 --delay 20 1").
inline std::string ClockClickCommand(const std::string& display, unsigned long drawer,
                                     const std::string& xdotoolClick) {
  return "DISPLAY=" + display + " xdotool mousemove --sync --window " + std::to_string(drawer) +
         " " + std::to_string(kClockMiddleX) + " " + std::to_string(kClockMiddleY) + " " +
         xdotoolClick;
}

}  // namespace mailprocess
