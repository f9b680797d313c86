// Threads: creation (at once or suspended until resumed), priorities and ids.
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "kernel/doscalls.h"
#include "kernel/thread_priority.h"

namespace {

// Font rasterizing and drawing libraries keep large buffers on the stack; a thread of the
// system must be able to draw, so a smaller request is raised to this. Linux only reserves
// the address range; pages are committed as they are used.
constexpr std::size_t kMinimumStack = 1024 * 1024;

struct ThreadRecord {
  TID tid = 0;
  std::mutex mutex;
  std::condition_variable changed;
  pid_t linuxTid = 0;
  bool released = false;
  ULONG priorityClass = PRTYC_REGULAR;
  LONG level = 0;
  pmhost::kernel::AppliedScheduling applied;
  PFNTHREAD procedure = nullptr;
  ULONG argument = 0;
};

// Threads may still be ending while the process exits, so the registry is never destroyed.
std::mutex& g_mutex = *new std::mutex;
std::map<TID, std::shared_ptr<ThreadRecord>>& g_threads =
    *new std::map<TID, std::shared_ptr<ThreadRecord>>;
std::atomic<TID> g_nextTid{1};

std::shared_ptr<ThreadRecord> Find(TID tid) {
  std::lock_guard lock(g_mutex);
  auto it = g_threads.find(tid);
  return it == g_threads.end() ? nullptr : it->second;
}

void Forget(TID tid) {
  std::lock_guard lock(g_mutex);
  g_threads.erase(tid);
}

// The record of a thread that the platform did not start, made at its first call and removed
// when the thread ends.
struct ForeignThread {
  std::shared_ptr<ThreadRecord> record;
  ~ForeignThread() {
    if (record != nullptr) Forget(record->tid);
  }
};

thread_local std::shared_ptr<ThreadRecord> t_self;
thread_local ForeignThread t_foreign;

std::shared_ptr<ThreadRecord> Self() {
  if (t_self == nullptr) {
    auto record = std::make_shared<ThreadRecord>();
    record->tid = g_nextTid++;
    record->linuxTid = gettid();
    record->released = true;
    {
      std::lock_guard lock(g_mutex);
      g_threads[record->tid] = record;
    }
    t_foreign.record = record;
    t_self = std::move(record);
  }
  return t_self;
}

void* Start(void* raw) {
  std::shared_ptr<ThreadRecord> record(*static_cast<std::shared_ptr<ThreadRecord>*>(raw));
  delete static_cast<std::shared_ptr<ThreadRecord>*>(raw);
  t_self = record;
  // Per-thread figures (top -H, /proc/PID/task) tell the platform's threads apart by this name.
  const std::string name = "tid " + std::to_string(record->tid);
  pthread_setname_np(pthread_self(), name.c_str());
  {
    std::unique_lock lock(record->mutex);
    record->linuxTid = gettid();
    record->changed.notify_all();
    record->changed.wait(lock, [&] { return record->released; });
  }
  record->procedure(record->argument);
  Forget(record->tid);
  t_self.reset();
  return nullptr;
}

}  // namespace

APIRET DosCreateThread(TID* ptid, PFNTHREAD pfn, ULONG argument, ULONG flags, ULONG cbStack) {
  if (ptid == nullptr || pfn == nullptr) return ERROR_INVALID_PARAMETER;
  auto record = std::make_shared<ThreadRecord>();
  record->tid = g_nextTid++;
  record->procedure = pfn;
  record->argument = argument;
  record->released = (flags & CREATE_SUSPENDED) == 0;
  {
    std::lock_guard lock(g_mutex);
    g_threads[record->tid] = record;
  }

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t stack =
      (std::max<std::size_t>(cbStack, kMinimumStack) + page - 1) / page * page;
  pthread_attr_setstacksize(&attr, stack);
  pthread_t thread;
  auto* handOver = new std::shared_ptr<ThreadRecord>(record);
  const int rc = pthread_create(&thread, &attr, Start, handOver);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete handOver;
    Forget(record->tid);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  // The Linux id is known before the caller can ask for a priority of the new thread.
  std::unique_lock lock(record->mutex);
  record->changed.wait(lock, [&] { return record->linuxTid != 0; });
  *ptid = record->tid;
  return NO_ERROR;
}

APIRET DosResumeThread(TID tid) {
  auto record = Find(tid);
  if (record == nullptr) return ERROR_INVALID_THREADID;
  std::lock_guard lock(record->mutex);
  if (record->released) return ERROR_NOT_FROZEN;
  record->released = true;
  record->changed.notify_all();
  return NO_ERROR;
}

APIRET DosSetPriority(ULONG scope, ULONG priorityClass, LONG levelChange, ULONG tid) {
  if (scope != PRTYS_THREAD) return ERROR_INVALID_SCOPE;
  if (priorityClass > PRTYC_FOREGROUNDSERVER) return ERROR_INVALID_PCLASS;
  if (levelChange < -pmhost::kernel::kMaxPriorityLevel ||
      levelChange > pmhost::kernel::kMaxPriorityLevel) {
    return ERROR_INVALID_PDELTA;
  }
  auto record = tid == 0 ? Self() : Find(tid);
  if (record == nullptr) return ERROR_INVALID_THREADID;
  std::lock_guard lock(record->mutex);
  // Within the same class the level moves by the change; a new class starts at the change.
  if (priorityClass == PRTYC_NOCHANGE || priorityClass == record->priorityClass) {
    record->level += levelChange;
  } else {
    record->priorityClass = priorityClass;
    record->level = levelChange;
  }
  record->level = std::clamp<LONG>(record->level, 0, pmhost::kernel::kMaxPriorityLevel);
  pmhost::kernel::ApplyPriority(record->linuxTid, record->priorityClass, record->level,
                                &record->applied);
  return NO_ERROR;
}

TID DosQueryCurrentThreadId() {
  return Self()->tid;
}
