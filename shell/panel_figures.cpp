/*
 * Recovers the panel's figures from a journal of drawn text and lays them out as a table.
 * ReadPanelFigures parses the lines into records, finds a window that drew all four row labels,
 * and uses the labels' positions to tell what the other strings in that window mean.
 * FormatPanelFigures prints the result. Panel figures are recognised by position, so a change in
 * the panel's layout changes what is read.
 */
#include "shell/panel_figures.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <map>

#include "kernel/doscalls.h"

namespace shell {
namespace {

// One journal line: `text <window> <x> <y> <colour> "<string>"`.
struct Drawn {
  std::string window;
  long x = 0, y = 0;
  std::string text;
};

// Cuts one word and the single space after it off `rest`. Two spaces in a row give an empty word,
// which ParseNumber refuses; with no space left, the whole of `rest` is the word.
std::string_view NextWord(std::string_view& rest) {
  std::size_t end = rest.find(' ');
  std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  return word;
}

// The whole word must be a decimal number that fits a long: "-5" passes, while "12a", "+5" and an
// empty word fail.
bool ParseNumber(std::string_view word, long* value) {
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), *value);
  return ec == std::errc{} && end == word.data() + word.size() && !word.empty();
}

// The string between the quotes, its escapes (\", \\, \xNN) undone.
std::optional<std::string> Unquote(std::string_view quoted) {
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
  quoted = quoted.substr(1, quoted.size() - 2);
  std::string text;
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    if (quoted[i] != '\\') {
      text += quoted[i];
    } else if (i + 1 < quoted.size() && quoted[i + 1] != 'x') {
      // After a backslash, any character but x stands for itself.
      text += quoted[++i];
    } else if (i + 3 < quoted.size()) {
      unsigned code = 0;
      auto [end, ec] = std::from_chars(quoted.data() + i + 2, quoted.data() + i + 4, code, 16);
      if (ec != std::errc{} || end != quoted.data() + i + 4) return std::nullopt;
      text += static_cast<char>(code);
      // For \x41 the digits are at i + 2 and i + 3; this leaves i on the last one, and the loop's
      // own step moves past it.
      i += 3;
    } else {
      return std::nullopt;
    }
  }
  return text;
}

std::optional<Drawn> ParseLine(std::string_view line) {
  if (NextWord(line) != "text") return std::nullopt;
  Drawn drawn;
  drawn.window = NextWord(line);
  long colour;
  if (!ParseNumber(NextWord(line), &drawn.x) || !ParseNumber(NextWord(line), &drawn.y) ||
      !ParseNumber(NextWord(line), &colour)) {
    return std::nullopt;
  }
  // Four words are gone by now, so what remains is the quoted string with its spaces intact.
  auto text = Unquote(line);
  if (!text) return std::nullopt;
  drawn.text = *text;
  return drawn;
}

// Whether `text` has the shape of `pattern`, where '9' stands for any digit.
bool Shaped(const std::string& text, std::string_view pattern) {
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool digit = std::isdigit(static_cast<unsigned char>(text[i]));
    if (pattern[i] == '9' ? !digit : text[i] != pattern[i]) return false;
  }
  return true;
}

// The order must match kLabels and the `values` array in ReadPanelFigures, which are indexed by
// it; kRows is the count.
enum Row { kMem, kSfs, kAss, kCpu, kRows };
constexpr std::array<const char*, kRows> kLabels = {"MEM", "SFS", "ASS", "CPU"};

// An empty figure prints as "-" and drops its unit.
std::string Line(const std::string& label, const std::string& figure, const char* unit,
                 const std::string& meaning) {
  char line[512];
  std::snprintf(line, sizeof line, "%-6s %9s %-3s %s\n", label.c_str(),
                figure.empty() ? "-" : figure.c_str(), figure.empty() ? "" : unit, meaning.c_str());
  return line;
}

}  // namespace

std::optional<PanelFigures> ReadPanelFigures(std::string_view journal) {
  std::vector<Drawn> drawn;
  while (!journal.empty()) {
    std::size_t end = journal.find('\n');
    // Lines of other shapes are skipped, and a last line without a newline is still read.
    if (auto line = ParseLine(journal.substr(0, end))) drawn.push_back(std::move(*line));
    journal.remove_prefix(end == std::string_view::npos ? journal.size() : end + 1);
  }
  // The labels place the panel: the window that drew all four, the rows' baselines and the
  // label column, with the drive columns left of it and the figures right of it.
  std::map<std::string, std::array<const Drawn*, kRows>> labelsOf;
  // Points into labelsOf, whose entries stay put as windows are added, and through it into
  // `drawn`, which must not grow from here on.
  const std::array<const Drawn*, kRows>* labels = nullptr;
  for (const Drawn& d : drawn) {
    for (int row = 0; row < kRows; ++row) {
      if (d.text != kLabels[row]) continue;
      auto& found = labelsOf[d.window];
      found[row] = &d;
      if (std::all_of(found.begin(), found.end(), [](const Drawn* l) { return l; })) {
        // A label drawn again replaces its earlier record. If several windows have all four, the
        // one that drew a label last wins.
        labels = &found;
      }
    }
  }
  if (!labels) return std::nullopt;
  const std::string& panel = (*labels)[kMem]->window;
  const long labelX = (*labels)[kMem]->x;

  PanelFigures figures;
  std::array<std::string*, kRows> values = {&figures.mem, &figures.sfs, &figures.ass, &figures.cpu};
  std::map<long, PanelFigures::Drive> drives;  // by column
  // Goes in journal order, so a figure drawn again overwrites the older one.
  for (const Drawn& d : drawn) {
    if (d.window == "memory") {
      if (Shaped(d.text, "99:99")) figures.time = d.text;
      if (Shaped(d.text, "99-99-99")) figures.date = d.text;
    }
    if (d.window != panel) continue;
    for (int row = 0; row < kRows; ++row) {
      // A string belongs to a row only when its y equals the label's exactly.
      if (d.y != (*labels)[row]->y) continue;
      if (d.x > labelX) *values[row] = d.text;
      // A drive's name stands on the MEM row above its pie, its free space on the CPU row.
      if (d.x < labelX && row == kMem) drives[d.x].name = d.text;
      // Name and free space meet through their shared x: "C:" at 10 on the MEM row and "250" at 10
      // on the CPU row fill the same drive.
      if (d.x < labelX && row == kCpu) drives[d.x].free = d.text;
    }
  }
  // The map is sorted by x, so the drives come out from left to right.
  for (auto& [x, drive] : drives) figures.drives.push_back(std::move(drive));
  return figures;
}

std::string FormatPanelFigures(const std::optional<PanelFigures>& figures) {
  if (!figures) return "The panel showed no figures.\n";
  std::string table = Line("Panel", "Figure", "", "What it is");
  for (const PanelFigures::Drive& drive : figures->drives) {
    std::string folder;
    std::string meaning = "free on " + drive.name;
    // The added backslash turns a name such as "C:" into its root folder; the Linux folder is
    // shown only when the conversion succeeds.
    if (pmhost::Os2ToLinuxPath((drive.name + "\\").c_str(), &folder)) {
      meaning += " (" + folder + ")";
    }
    table += Line(drive.name, drive.free, "MB", meaning);
  }
  table += Line("MEM", figures->mem, "MB", "free memory");
  table += Line("SFS", figures->sfs, "MB", "swap file");
  table += Line("ASS", figures->ass, "MB", "room left for the swap file to grow");
  table += Line("CPU", figures->cpu, "%", "processor load");
  table += Line("Clock", figures->time, "",
                figures->date.empty() ? "" : "date " + figures->date + " (day-month-year)");
  return table + "MB: 1,024,000 bytes, as the panel counts them.\n";
}

}  // namespace shell
