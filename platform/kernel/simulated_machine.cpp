/*
 * Answers each reading from a parsed description file where the file states a value, and otherwise
 * from the real machine. Nearly every public call takes the mutex and runs CheckForChange, which
 * reloads through ReadFile and Apply when the file's stamp differs; only then does it look at the
 * parsed values. Clocks are not stored as running counters: each is a base value plus the steady
 * ticks since that base was taken, and Apply moves the bases on a reload. Swap file queries go
 * straight to the real machine.
 */
#include "kernel/simulated_machine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "kernel/civil_time.h"
#include "kernel/timer.h"
#include "kernel/whole_file.h"

namespace pmhost::kernel {

namespace {

constexpr ULLONG kTicksPerMs = kTimerFrequency / 1000;

}  // namespace

SimulatedMachine::SimulatedMachine(std::string path, std::shared_ptr<LinuxMachine> real)
    : path_(std::move(path)), real_(std::move(real)) {}

std::shared_ptr<SimulatedMachine> SimulatedMachine::Load(const std::string& path,
                                                         std::shared_ptr<LinuxMachine> real,
                                                         std::string* error) {
  std::shared_ptr<SimulatedMachine> machine(new SimulatedMachine(path, std::move(real)));
  std::string text;
  // Declared after the machine, so on failure the mutex is unlocked before the object that holds
  // it is destroyed.
  std::lock_guard lock(machine->mutex_);
  // Stamped before reading: if the file is changed in between, the stored stamp is the older one
  // and the next check reads again.
  machine->stamp_ = FileStamp(path);
  if (!machine->ReadFile(&text, error) || !machine->Apply(text, error)) return nullptr;
  return machine;
}

bool SimulatedMachine::ReadFile(std::string* text, std::string* error) const {
  switch (ReadWholeFile(path_, text, kTextFileLimit, error)) {
    case WholeFileRead::kRead:
      return true;
    case WholeFileRead::kRefused:
      return false;
    // Relies on errno still being the one left by the failed open, so nothing may be called before
    // strerror that could change it.
    case WholeFileRead::kCannotOpen:
      *error = path_ + ": cannot be read: " + std::strerror(errno);
      return false;
    case WholeFileRead::kCannotRead:
      break;
  }
  *error = path_ + ": cannot be read";
  return false;
}

// With a base of 5000 and 2500 ms of ticks since, this gives 7500, or 5000 when frozen. The
// subtraction is unsigned, so `now` must not be earlier than the base moment; callers read the
// timer while holding the mutex.
ULLONG SimulatedMachine::CurrentMilliseconds(ULLONG now) const {
  if (!file_.msSinceBoot) return real_->MillisecondsSinceBoot();
  return file_.frozen ? msBase_ : msBase_ + (now - msBaseTicks_) / kTicksPerMs;
}

// Has no fallback to the real clock: callers first make sure that the file states a date.
std::int64_t SimulatedMachine::CurrentWallMilliseconds(ULLONG now) const {
  return file_.frozen
             ? wallBaseMs_
             : wallBaseMs_ + static_cast<std::int64_t>((now - wallBaseTicks_) / kTicksPerMs);
}

// Needs the mutex held. Parsing goes into a local object, so a faulty text returns before any
// member is touched.
bool SimulatedMachine::Apply(const std::string& text, std::string* error) {
  MachineFile file;
  if (!ParseMachineFile(text, path_, &file, error)) return false;
  const ULLONG now = SteadyTicks();
  const bool first = text_.empty() && drives_ == nullptr;

  // A clock keeps running through a reload unless the file now states another start value.
  if (file.msSinceBoot) {
    // Compared with the old file_, which is still in place. If the file says 1000 and is edited 30
    // seconds later with that value kept, the new base is 31000. Taking a new base also means that
    // a clock released from freezing goes on from its frozen value instead of jumping over the
    // pause.
    const bool restate = first || file.msSinceBoot != file_.msSinceBoot;
    msBase_ = restate ? *file.msSinceBoot : CurrentMilliseconds(now);
    msBaseTicks_ = now;
    // This may wrap below zero when the stated uptime is longer than the steady timer has run; the
    // unsigned subtraction in ReadProcessorTimes wraps back and still gives the right elapsed
    // time.
    if (restate) cpuBaseTicks_ = now - *file.msSinceBoot * kTicksPerMs;
  } else if (first) {
    cpuBaseTicks_ = now - real_->MillisecondsSinceBoot() * kTicksPerMs;
  }
  if (file.dateTimeSeconds) {
    const bool restate = first || file.dateTimeSeconds != file_.dateTimeSeconds;
    wallBaseMs_ = restate ? *file.dateTimeSeconds * 1000 : CurrentWallMilliseconds(now);
    wallBaseTicks_ = now;
  }

  // A fresh map for each version: callers still holding the pointer from Drives keep an unchanged
  // map.
  auto map = std::make_shared<DriveMap>();
  for (std::size_t i = 0; i < file.drives.size(); ++i) {
    if (!file.drives[i]) continue;
    const MachineFileDrive& d = *file.drives[i];
    Drive drive;
    drive.dir = d.dir;
    drive.device = d.device.value_or(DeviceKind::fixed);
    drive.fsName = d.fs ? *d.fs : real_->DescribeDirectory(d.dir).fsName;
    map->drives[i] = std::move(drive);
  }
  // Replaced only now, because the clock steps above compare with the old file_ and compute from
  // it.
  file_ = std::move(file);
  drives_ = std::move(map);
  text_ = text;
  return true;
}

void SimulatedMachine::CheckForChange() {
  std::string stamp = FileStamp(path_);
  if (stamp == stamp_) return;
  stamp_ = std::move(stamp);
  std::string text, error;
  // A file rewritten with the same text gets a new stamp but is not applied again.
  if (!ReadFile(&text, &error) || (text != text_ && !Apply(text, &error))) {
    // A running system keeps its last good readings; the fault is told once per version.
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, error.c_str());
  }
}

void SimulatedMachine::Refresh() {
  std::lock_guard lock(mutex_);
  // Stored so that the next CheckForChange does not read this same version once more.
  stamp_ = FileStamp(path_);
  std::string text, error;
  if (!ReadFile(&text, &error) || (text != text_ && !Apply(text, &error))) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, error.c_str());
  }
}

bool SimulatedMachine::MemAvailable(ULLONG* bytes) {
  {
    std::lock_guard lock(mutex_);
    CheckForChange();
    if (file_.memAvail) {
      *bytes = *file_.memAvail;
      return true;
    }
  }
  return real_->MemAvailable(bytes);
}

ULONG SimulatedMachine::BootDrive() {
  {
    std::lock_guard lock(mutex_);
    CheckForChange();
    if (file_.bootDrive) return *file_.bootDrive;
  }
  return real_->BootDrive();
}

ULLONG SimulatedMachine::MillisecondsSinceBoot() {
  std::lock_guard lock(mutex_);
  CheckForChange();
  return CurrentMilliseconds(SteadyTicks());
}

ULONG SimulatedMachine::Processors() {
  {
    std::lock_guard lock(mutex_);
    CheckForChange();
    if (file_.processors) return *file_.processors;
  }
  return real_->Processors();
}

bool SimulatedMachine::ReadProcessorTimes(ProcessorTimes* times, ULONG count) {
  std::unique_lock lock(mutex_);
  CheckForChange();
  if (!file_.cpuLoad) {
    lock.unlock();
    return real_->ReadProcessorTimes(times, count);
  }
  // The counters run with the steady timer, which stays real even when the clock is frozen, so
  // that a meter timing its window with that timer sees the stated load. Busy time is set half
  // a per mille above the stated share: a meter that truncates its per-mille figure then reads
  // exactly the stated load, whatever tiny skew lies between its counter and timer readings.
  const ULLONG elapsed = SteadyTicks() - cpuBaseTicks_;
  // Counts in 2000ths, 20 to each percent. A load of 25 gives 501, which is 250.5 per mille and
  // truncates to 250. A load of 100 gives 2001, and the test below then sets idle to 0 before 2000
  // - 2001 could wrap.
  const ULLONG busyHalfPerMille = *file_.cpuLoad * 20 + 1;
  const ULLONG idle = busyHalfPerMille >= 2000
                          ? 0
                          : static_cast<ULLONG>(static_cast<unsigned __int128>(elapsed) *
                                                (2000 - busyHalfPerMille) / 2000);
  const ULONG processors = file_.processors ? *file_.processors : real_->Processors();
  for (ULONG i = 0; i < count; ++i) {
    times[i] = {};
    // Entries beyond the processor count stay zeroed rather than left unset.
    if (i >= processors) continue;
    times[i].total = elapsed;
    times[i].idle = idle;
    // Taken as the remainder, so idle and busy add up to the total exactly despite the rounding of
    // idle.
    times[i].busy = elapsed - idle;
  }
  return true;
}

std::shared_ptr<const DriveMap> SimulatedMachine::Drives() {
  std::lock_guard lock(mutex_);
  CheckForChange();
  return drives_;
}

bool SimulatedMachine::QueryDriveSpace(ULONG driveNumber, const Drive& drive, DriveSpace* space) {
  std::optional<ULLONG> total, free;
  {
    std::lock_guard lock(mutex_);
    CheckForChange();
    if (driveNumber >= 1 && driveNumber <= 26 && file_.drives[driveNumber - 1]) {
      total = file_.drives[driveNumber - 1]->total;
      free = file_.drives[driveNumber - 1]->free;
    }
  }
  // The real drive is asked only for what the file leaves out, so its failure matters only then.
  if (!total || !free) {
    DriveSpace real;
    if (!real_->QueryDriveSpace(driveNumber, drive, &real)) return false;
    if (!total) total = real.totalBytes;
    if (!free) free = real.freeBytes;
  }
  space->totalBytes = *total;
  // A stated figure may be paired with a real one: 50 GB free stated on a real 40 GB drive is
  // reported as 40 GB free.
  space->freeBytes = *free < *total ? *free : *total;
  return true;
}

bool SimulatedMachine::KernelSwapFile(std::string* linuxPath) {
  return real_->KernelSwapFile(linuxPath);
}

void SimulatedMachine::LocalDateTime(DATETIME* dt) {
  std::int64_t ms = 0;
  {
    std::lock_guard lock(mutex_);
    CheckForChange();
    if (!file_.dateTimeSeconds) {
      ms = -1;
    } else {
      ms = CurrentWallMilliseconds(SteadyTicks());
    }
  }
  if (ms < 0) {
    real_->LocalDateTime(dt);
    return;
  }
  // For example, 90061230 ms is day 1 with 3661230 ms left over, which gives 01:01:01 and 23
  // hundredths.
  const std::int64_t days = ms / 86400000;
  const std::int64_t inDay = ms % 86400000;
  const CivilDate date = CivilFromDays(days);
  dt->year = static_cast<USHORT>(date.year);
  dt->month = static_cast<UCHAR>(date.month);
  dt->day = static_cast<UCHAR>(date.day);
  dt->hours = static_cast<UCHAR>(inDay / 3600000);
  dt->minutes = static_cast<UCHAR>(inDay / 60000 % 60);
  dt->seconds = static_cast<UCHAR>(inDay / 1000 % 60);
  dt->hundredths = static_cast<UCHAR>(inDay / 10 % 100);
  dt->weekday = static_cast<UCHAR>(WeekdayFromDays(days));
  dt->timezone = -1;  // a stated wall clock belongs to no zone
}

}  // namespace pmhost::kernel
