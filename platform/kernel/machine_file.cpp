/*
 * Turns the text of a machine file into a MachineFile, one line at a time. ParseMachineFile clears
 * the result and feeds each line to a Parser, which drops the comment and either opens a section
 * or passes key and value to the handler of the open one. Which section is open lives in
 * inMachine_ and drive_, and at most one of them is set. A check that needs a whole drive section
 * runs when the next header arrives or when the text ends. The first fault writes its message and
 * stops the parse.
 */
#include "kernel/machine_file.h"

#include <sys/stat.h>

#include <cstdlib>

#include "kernel/civil_time.h"
#include "kernel/drives_file.h"
#include "kernel/text_scan.h"

namespace pmhost::kernel {

namespace {

// The number must fill the whole text: "12k" leaves "k" over and fails. *value is written only on
// success.
bool ParseNumber(std::string_view text, ULLONG* value) {
  std::uint64_t v = 0;
  if (!ScanUnsigned(&text, &v) || !text.empty()) return false;
  *value = v;
  return true;
}

// "2026-12-16 12:07:34"
bool ParseDateTime(std::string_view text, std::int64_t* seconds) {
  std::uint64_t part[6] = {};
  const char separators[] = {'-', '-', ' ', ':', ':'};
  // Six numbers with a fixed separator after each of the first five, so the loop checks a
  // separator only while i < 5.
  for (int i = 0; i < 6; ++i) {
    if (!ScanUnsigned(&text, &part[i])) return false;
    if (i < 5) {
      if (text.empty() || text.front() != separators[i]) return false;
      text.remove_prefix(1);
    }
  }
  if (!text.empty()) return false;
  const int year = static_cast<int>(part[0]);
  const unsigned month = static_cast<unsigned>(part[1]);
  // The month is tested before DaysInMonth is called, so that call only gets 1 to 12. 2023-02-29
  // fails on the day, and a second of 60 is refused.
  if (part[0] < 1980 || part[0] > 9999 || month < 1 || month > 12 || part[2] < 1 ||
      part[2] > DaysInMonth(year, month) || part[3] > 23 || part[4] > 59 || part[5] > 59) {
    return false;
  }
  // No time zone is applied: 1970-01-02 00:01:00 gives 1 * 86400 + 60 = 86460.
  const std::int64_t days = DaysFromCivil({year, month, static_cast<unsigned>(part[2])});
  *seconds = days * 86400 + static_cast<std::int64_t>(part[3] * 3600 + part[4] * 60 + part[5]);
  return true;
}

// stat follows links, so a link to a directory counts as one; a path that cannot be read counts as
// none.
bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class Parser {
 public:
  Parser(const std::string& fileName, MachineFile* machine, std::string* error)
      : fileName_(fileName), machine_(machine), error_(error) {}

  bool Line(std::string_view line) {
    // Counted before blank and comment lines are skipped, so that messages give the line number in
    // the file.
    ++lineNumber_;
    // A # cuts the line wherever it stands, so no value can contain one. Without a #, find gives
    // npos and substr keeps the whole line.
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) return true;
    if (line.front() == '[') return Section(line);
    // The first = splits the line; later ones belong to the value, as in "dir = /a=b".
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return Fail("expected \"key = value\" or a [section]");
    const std::string_view key = Trim(line.substr(0, equals));
    const std::string_view value = Trim(line.substr(equals + 1));
    // Reached only before the first header, since a header that is refused ends the parse.
    if (drive_ == 0 && !inMachine_) return Fail("\"" + std::string(key) + "\" outside a section");
    return drive_ != 0 ? DriveKey(key, value) : MachineKey(key, value);
  }

  // What can only be checked once a drive's section is complete.
  bool EndSection() {
    if (drive_ == 0) return true;
    // Section fills this entry before it sets drive_, so the optional holds a value here and in
    // DriveKey.
    MachineFileDrive& d = *machine_->drives[drive_ - 1];
    if (d.dir.empty()) return FailAt(sectionLine_, "drive has no \"dir\"");
    // Compared only when both are given; equal figures, an empty drive, pass.
    if (d.total && d.free && *d.free > *d.total) {
      return FailAt(sectionLine_, "drive has more free bytes than total bytes");
    }
    return true;
  }

 private:
  bool Section(std::string_view line) {
    // Must come before drive_ is reset below, because it checks the section that this header
    // closes.
    if (!EndSection()) return false;
    if (line.back() != ']') return Fail("a section header ends with ]");
    // The line starts with [ and ends with ], so it has at least two characters. "[]" gives an
    // empty name, which is refused as unknown.
    const std::string_view name = Trim(line.substr(1, line.size() - 2));
    inMachine_ = false;
    drive_ = 0;
    if (name == "machine") {
      inMachine_ = true;
      return true;
    }
    if (!name.starts_with("drive ")) return Fail("unknown section [" + std::string(name) + "]");
    const std::string_view letter = Trim(name.substr(6));
    const unsigned drive = DriveNumberFromLetter(letter);
    if (drive == 0)
      return Fail("\"" + std::string(letter) + "\" is not a drive letter from c to z");
    // A second section for a drive is a fault, but [machine] may come again; its later keys then
    // overwrite earlier ones.
    if (machine_->drives[drive - 1])
      return Fail("drive " + std::string(letter) + " is given twice");
    // Makes the entry even if no key follows, so that EndSection can refuse a drive without a dir.
    machine_->drives[drive - 1].emplace();
    drive_ = drive;
    // Kept for EndSection, whose faults belong to the whole section and so are reported at its
    // header.
    sectionLine_ = lineNumber_;
    return true;
  }

  bool MachineKey(std::string_view key, std::string_view value) {
    ULLONG number = 0;
    if (key == "boot-drive") {
      const unsigned drive = DriveNumberFromLetter(value);
      if (drive == 0) return Fail("boot-drive must be a drive letter from c to z");
      machine_->bootDrive = drive;
    } else if (key == "mem-avail") {
      if (!ParseNumber(value, &number)) return Fail("mem-avail must be a number of bytes");
      machine_->memAvail = number;
    } else if (key == "ms-since-boot") {
      if (!ParseNumber(value, &number)) return Fail("ms-since-boot must be a number");
      machine_->msSinceBoot = number;
    } else if (key == "date-time") {
      std::int64_t seconds = 0;
      if (!ParseDateTime(value, &seconds)) {
        return Fail("date-time must be a valid \"YYYY-MM-DD HH:MM:SS\"");
      }
      machine_->dateTimeSeconds = seconds;
    } else if (key == "clock") {
      if (value != "running" && value != "frozen") return Fail("clock must be running or frozen");
      machine_->frozen = value == "frozen";
    } else if (key == "processors") {
      // The range is checked on the wide number, so the cast to ULONG below cannot cut anything
      // off.
      if (!ParseNumber(value, &number) || number < 1 || number > 1024) {
        return Fail("processors must be a number from 1 to 1024");
      }
      machine_->processors = static_cast<ULONG>(number);
    } else if (key == "cpu-load") {
      if (!ParseNumber(value, &number) || number > 100) {
        return Fail("cpu-load must be a percentage from 0 to 100");
      }
      machine_->cpuLoad = static_cast<ULONG>(number);
    } else {
      return Fail("unknown key \"" + std::string(key) + "\" in [machine]");
    }
    return true;
  }

  bool DriveKey(std::string_view key, std::string_view value) {
    MachineFileDrive& d = *machine_->drives[drive_ - 1];
    ULLONG number = 0;
    if (key == "dir") {
      std::string dir(value);
      while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
      // The loop above strips trailing slashes but leaves a lone "/": "/mnt/c//" becomes "/mnt/c",
      // and "/" stays the root.
      if (dir.empty() || dir.front() != '/') return Fail("dir must be an absolute path");
      // realpath also accepts plain files, hence the directory test first. With a null buffer it
      // allocates the result, which is freed once copied. The stored dir is therefore absolute and
      // free of links.
      char* real = IsDirectory(dir) ? realpath(dir.c_str(), nullptr) : nullptr;
      if (real == nullptr) return Fail("dir " + dir + " is not an existing directory");
      d.dir = real;
      std::free(real);
    } else if (key == "device") {
      if (value == "fixed")
        d.device = DeviceKind::fixed;
      else if (value == "removable")
        d.device = DeviceKind::removable;
      else if (value == "cdrom")
        d.device = DeviceKind::cdrom;
      else if (value == "network")
        d.device = DeviceKind::network;
      else
        return Fail("device must be fixed, removable, cdrom or network");
    } else if (key == "fs") {
      if (value.empty()) return Fail("fs must name a file-system driver");
      d.fs = std::string(value);
    } else if (key == "total" || key == "free") {
      if (!ParseNumber(value, &number))
        return Fail(std::string(key) + " must be a number of bytes");
      (key == "total" ? d.total : d.free) = number;
    } else {
      return Fail("unknown key \"" + std::string(key) + "\" in a drive section");
    }
    return true;
  }

  // Returns false so that callers can report and give up in one statement.
  bool Fail(const std::string& what) { return FailAt(lineNumber_, what); }
  bool FailAt(int line, const std::string& what) {
    *error_ = fileName_ + ":" + std::to_string(line) + ": " + what;
    return false;
  }

  // A reference, not a copy: the name passed in must outlive the parser.
  const std::string& fileName_;
  MachineFile* machine_;
  std::string* error_;
  int lineNumber_ = 0;
  int sectionLine_ = 0;
  bool inMachine_ = false;
  // 1 = A:, so the index into drives is drive_ - 1; 0 means that no drive section is open.
  unsigned drive_ = 0;
};

}  // namespace

// The result is reset first, so nothing from an earlier parse remains. After a failure it still
// holds what was read before the fault.
bool ParseMachineFile(std::string_view text, const std::string& fileName, MachineFile* machine,
                      std::string* error) {
  *machine = MachineFile{};
  Parser parser(fileName, machine, error);
  while (!text.empty()) {
    if (!parser.Line(TakeLine(&text))) return false;
  }
  // The last section has no header after it to trigger its check.
  return parser.EndSection();
}

}  // namespace pmhost::kernel
