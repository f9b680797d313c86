#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "kernel/doscalls.h"

namespace {

// What a test thread saw of itself; the test waits for `done`.
struct Report {
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
  TID id = 0;
  int policy = -1;
  int nice = 0;
  char name[16] = {};

  void Finish(TID tid) {
    std::lock_guard lock(mutex);
    id = tid;
    pthread_getname_np(pthread_self(), name, sizeof name);
    policy = sched_getscheduler(0);
    nice = getpriority(PRIO_PROCESS, 0);
    done = true;
    changed.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return done; });
  }
};

Report* g_report = nullptr;
std::atomic<int> g_runs{0};

void RecordSelf(ULONG) {
  ++g_runs;
  g_report->Finish(DosQueryCurrentThreadId());
}

// Font rasterizers keep buffers of this order on the stack.
void UseDeepStack(ULONG) {
  volatile char buffer[96 * 1024];
  std::memset(const_cast<char*>(buffer), 1, sizeof buffer);
  g_report->Finish(DosQueryCurrentThreadId() + buffer[100] - 1);
}

class ThreadsTest : public ::testing::Test {
 protected:
  ThreadsTest() {
    g_report = &report_;
    g_runs = 0;
  }
  Report report_;
};

TEST_F(ThreadsTest, ASuspendedThreadRunsOnlyAfterItIsResumed) {
  TID tid = 0;
  ASSERT_EQ(DosCreateThread(&tid, RecordSelf, 0, CREATE_SUSPENDED, 8192), NO_ERROR);
  // The thread exists and waits: a priority can be given to it before it runs.
  ASSERT_EQ(DosSetPriority(PRTYS_THREAD, PRTYC_IDLETIME, -31, tid), NO_ERROR);
  EXPECT_EQ(g_runs.load(), 0);
  ASSERT_EQ(DosResumeThread(tid), NO_ERROR);
  report_.Wait();
  EXPECT_EQ(g_runs.load(), 1);
  EXPECT_EQ(report_.id, tid);
  EXPECT_EQ(report_.policy, SCHED_IDLE);
  // Per-thread figures of a process tell its threads apart by this name.
  EXPECT_EQ(std::string(report_.name), "tid " + std::to_string(tid));
}

TEST_F(ThreadsTest, AThreadCreatedReadyRunsAtOnceWithAUsableStack) {
  TID tid = 0;
  ASSERT_EQ(DosCreateThread(&tid, UseDeepStack, 0, CREATE_READY, 8192), NO_ERROR);
  report_.Wait();
  EXPECT_EQ(report_.id, tid);
}

TEST_F(ThreadsTest, PriorityClassesNeverFailForLackOfPermission) {
  const int niceBefore = getpriority(PRIO_PROCESS, 0);
  ASSERT_EQ(DosSetPriority(PRTYS_THREAD, PRTYC_TIMECRITICAL, 31, 0), NO_ERROR);
  const int policy = sched_getscheduler(0);
  // Real-time where permitted, else at least no lower than before.
  EXPECT_TRUE(policy == SCHED_FIFO || getpriority(PRIO_PROCESS, 0) <= niceBefore) << policy;
  ASSERT_EQ(DosSetPriority(PRTYS_THREAD, PRTYC_TIMECRITICAL, -1, 0), NO_ERROR);
  ASSERT_EQ(DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, 0, 0), NO_ERROR);
  EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
}

// The update loop swings its thread between time-critical and regular every cycle, with
// levels that move inside a class too; every step must land, however often it is repeated, also
// where the real-time policy is refused.
TEST(ThreadPriorities, EveryStepOfARepeatedSwingTakesEffect) {
  rlimit niceLimit{};
  ASSERT_EQ(getrlimit(RLIMIT_NICE, &niceLimit), 0);
  const bool mayLowerNiceTo10 = niceLimit.rlim_cur == RLIM_INFINITY || niceLimit.rlim_cur >= 30;
  const int fifoLow = sched_get_priority_min(SCHED_FIFO);
  const int fifoMid = (fifoLow + sched_get_priority_max(SCHED_FIFO)) / 2;
  constexpr int kAny = -100;
  struct Step {
    ULONG priorityClass;
    LONG change;
    int policy;  // SCHED_FIFO means: real-time where permitted
    int fifoPriority;
    int nice;  // where RLIMIT_NICE allows -10; otherwise the nice value never moves
  } steps[] = {
      {PRTYC_REGULAR, 31, SCHED_OTHER, 0, -10},
      // A real-time class keeps the nice value; coming back must still restore it.
      {PRTYC_TIMECRITICAL, -31, SCHED_FIFO, fifoLow, kAny},
      {PRTYC_REGULAR, 0, SCHED_OTHER, 0, 0},
      {PRTYC_TIMECRITICAL, 31, SCHED_FIFO, fifoMid, kAny},
      // Same class, other level: only the real-time priority differs.
      {PRTYC_TIMECRITICAL, -31, SCHED_FIFO, fifoLow, kAny},
      {PRTYC_REGULAR, 0, SCHED_OTHER, 0, 0},
  };
  // A thread of its own, so that the test runner's thread keeps its scheduling.
  std::thread([&] {
    const int niceBefore = getpriority(PRIO_PROCESS, 0);
    int timeCriticalPolicy = -1;
    for (int round = 0; round < 3; ++round) {
      for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "round " << round << " class " << step.priorityClass
                                        << " change " << step.change);
        ASSERT_EQ(DosSetPriority(PRTYS_THREAD, step.priorityClass, step.change, 0), NO_ERROR);
        const int policy = sched_getscheduler(0);
        if (step.policy == SCHED_FIFO) {
          if (timeCriticalPolicy == -1) timeCriticalPolicy = policy;
          EXPECT_TRUE(policy == SCHED_FIFO || policy == SCHED_OTHER) << policy;
          EXPECT_EQ(policy, timeCriticalPolicy);
        } else {
          EXPECT_EQ(policy, step.policy);
        }
        sched_param param{};
        ASSERT_EQ(sched_getparam(0, &param), 0);
        EXPECT_EQ(param.sched_priority, policy == SCHED_FIFO ? step.fifoPriority : 0);
        if (step.nice != kAny) {
          EXPECT_EQ(getpriority(PRIO_PROCESS, 0), mayLowerNiceTo10 ? step.nice : niceBefore);
        }
      }
    }
  }).join();
}

TEST_F(ThreadsTest, FaultsAreReported) {
  TID tid = 0;
  EXPECT_EQ(DosCreateThread(&tid, nullptr, 0, 0, 8192), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosResumeThread(999999), ERROR_INVALID_THREADID);
  EXPECT_EQ(DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, 0, 999999), ERROR_INVALID_THREADID);
  EXPECT_EQ(DosSetPriority(0, PRTYC_REGULAR, 0, 0), ERROR_INVALID_SCOPE);
  EXPECT_EQ(DosSetPriority(PRTYS_THREAD, 9, 0, 0), ERROR_INVALID_PCLASS);
  EXPECT_EQ(DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, 32, 0), ERROR_INVALID_PDELTA);

  ASSERT_EQ(DosCreateThread(&tid, RecordSelf, 0, CREATE_SUSPENDED, 0), NO_ERROR);
  ASSERT_EQ(DosResumeThread(tid), NO_ERROR);
  report_.Wait();
  // Resuming again is refused: either it is not frozen or it has ended.
  const APIRET again = DosResumeThread(tid);
  EXPECT_TRUE(again == ERROR_NOT_FROZEN || again == ERROR_INVALID_THREADID) << again;
}

TEST(ThreadIds, EachThreadHasItsOwnStableId) {
  const TID mine = DosQueryCurrentThreadId();
  EXPECT_NE(mine, 0u);
  EXPECT_EQ(DosQueryCurrentThreadId(), mine);
  TID other = 0;
  std::thread([&] { other = DosQueryCurrentThreadId(); }).join();
  EXPECT_NE(other, 0u);
  EXPECT_NE(other, mine);
}

}  // namespace
