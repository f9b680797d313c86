// What the panel in the LaunchPad's drawer showed, read back from the drawing journal: the last
// text drawn at each of its places is the one on the screen. The shell prints it for a person
// who runs it without a display (--summary), the way top or df print their figures.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct PanelFigures {
  struct Drive {
    std::string name;  // "c:"
    std::string free;  // as drawn below its pie
  };
  std::vector<Drive> drives;  // left to right
  // As drawn; empty where the panel showed nothing.
  std::string mem, sfs, ass, cpu;
  std::string time, date;  // the clock's
};

// The figures of the journal's lines, or nothing when they hold no panel.
std::optional<PanelFigures> ReadPanelFigures(std::string_view journal);

// A short table with the unit and the meaning of every figure, each drive with the folder it
// stands for.
std::string FormatPanelFigures(const std::optional<PanelFigures>& figures);

}  // namespace shell
