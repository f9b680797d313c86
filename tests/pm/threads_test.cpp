// Threads and windows: a thread that does not own a window draws into it, invalidates and
// updates it without ever waiting for the owner; messages sent across threads are answered on
// the owner thread, also while the sender itself waits.
#include <atomic>
#include <thread>

#include "pm/testing_hooks.h"
#include "pm_fixture.h"

namespace {

using ThreadsTest = PmTest;

TEST_F(ThreadsTest, ANonOwnerDrawsInvalidatesAndUpdatesWhileTheOwnerWaitsForIt) {
  HWND top = Make(HWND_DESKTOP, 0, 0, 64, 64, 0, WS_VISIBLE, CLR_RED);
  HWND clock = Make(top, 0, 0, 64, 64, 43, WS_VISIBLE, CLR_CYAN);
  pmhost::ProcessPendingMessages();
  MessageLog::Instance().Take();

  // The owner blocks in join() for the whole time: any wait for it would hang the test.
  std::thread worker([&] {
    EXPECT_EQ(WinQueryWindow(clock, QW_PARENT), top);
    EXPECT_EQ(WinWindowFromID(top, 43), clock);
    HPS hps = WinGetPS(clock);
    RECTL r{0, 0, 8, 8};
    EXPECT_TRUE(WinFillRect(hps, &r, CLR_WHITE));
    EXPECT_TRUE(WinReleasePS(hps));
    EXPECT_TRUE(WinInvalidateRect(clock, nullptr, FALSE));
    EXPECT_TRUE(WinUpdateWindow(clock));
    EXPECT_EQ(pmhost::ReadPel(clock, 0, 0), 0xFFFFFF);
  });
  worker.join();
  EXPECT_TRUE(MessageLog::Instance().Take({WM_PAINT}).empty());  // not painted on the worker

  // The owner then paints on its own thread.
  pmhost::ProcessPendingMessages();
  EXPECT_EQ(MessageLog::Instance().Take({WM_PAINT}),
            (std::vector<Received>{{clock, WM_PAINT, 0, 0}}));
  EXPECT_EQ(pmhost::ReadPel(clock, 0, 0), 0x00FFFF);
}

TEST_F(ThreadsTest, ANonOwnersPresentationSpaceKeepsTheOwnerOutUntilReleased) {
  HWND top = Make(HWND_DESKTOP, 0, 0, 32, 32, 0, WS_VISIBLE, CLR_RED);
  pmhost::ProcessPendingMessages();
  std::atomic<int> stage{0};
  std::thread worker([&] {
    HPS hps = WinGetPS(top);
    stage = 1;
    while (stage != 2) std::this_thread::yield();
    RECTL r{0, 0, 32, 32};
    WinFillRect(hps, &r, CLR_WHITE);
    WinReleasePS(hps);
  });
  while (stage != 1) std::this_thread::yield();
  // The owner's paint waits for the surface, not the other way round.
  WinInvalidateRect(top, nullptr, FALSE);
  stage = 2;
  WinUpdateWindow(top);
  worker.join();
  // Either may have drawn last; what matters is that both got through.
  long pel = pmhost::ReadPel(top, 3, 3);
  EXPECT_TRUE(pel == 0xFFFFFF || pel == 0xFF0000) << std::hex << pel;
}

MRESULT AnsweringProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  MessageLog::Instance().Add({hwnd, msg, mp1, mp2});
  if (msg == WM_USER) {
    // Asks back the window given in mp2 (on the sender's thread) before answering.
    HWND back = HWNDFROMMP(mp2);
    MRESULT extra = back ? WinSendMsg(back, WM_USER + 1, 0, 0) : 0;
    return mp1 * 2 + extra;
  }
  if (msg == WM_USER + 1) return 100;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(ThreadsTest, SentMessagesRunOnTheOwnerThreadAndTheWaitingSenderStillAnswers) {
  WinRegisterClass(NULLHANDLE, "TestAnswering", AnsweringProc, 0, 0);
  HWND mine = WinCreateWindow(HWND_OBJECT, "TestAnswering", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP,
                              0, nullptr, nullptr);
  std::thread::id ownerThread = std::this_thread::get_id();
  std::atomic<bool> done{false};
  MRESULT plain = 0, nested = 0;
  MRESULT noQueue = 0;

  std::thread sender([&] {
    // Without a queue a thread can still send; it just waits.
    noQueue = WinSendMsg(mine, WM_USER, 4, 0);
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HWND theirs = WinCreateWindow(HWND_OBJECT, "TestAnswering", "", 0, 0, 0, 0, 0, NULLHANDLE,
                                  HWND_TOP, 0, nullptr, nullptr);
    plain = WinSendMsg(mine, WM_USER, 21, 0);
    nested = WinSendMsg(mine, WM_USER, 1, MPFROMHWND(theirs));
    WinDestroyWindow(theirs);
    WinDestroyMsgQueue(hmq);
    done = true;
    WinPostMsg(mine, WM_NULL, 0, 0);  // wakes the owner's loop
  });
  QMSG qmsg;
  while (!done && WinGetMsg(NULLHANDLE, &qmsg, NULLHANDLE, 0, 0)) {
    WinDispatchMsg(NULLHANDLE, &qmsg);
  }
  sender.join();
  EXPECT_EQ(noQueue, 8u);
  EXPECT_EQ(plain, 42u);
  EXPECT_EQ(nested, 102u);
  EXPECT_EQ(std::this_thread::get_id(), ownerThread);
  WinDestroyWindow(mine);
  MessageLog::Instance().Take();
}

TEST_F(ThreadsTest, CallsFromAnotherThreadOnDestroyedWindowsFailQuietly) {
  HWND top = Make(HWND_DESKTOP, 0, 0, 32, 32);
  HWND child = Make(top, 0, 0, 8, 8, 1);
  WinDestroyWindow(child);
  std::thread worker([&] {
    EXPECT_FALSE(WinGetPS(child));
    EXPECT_FALSE(WinInvalidateRect(child, nullptr, TRUE));
    EXPECT_FALSE(WinUpdateWindow(child));
    EXPECT_EQ(WinSendMsg(child, WM_USER, 0, 0), 0u);
    EXPECT_FALSE(WinDestroyWindow(top));  // only its owner thread may destroy a window
  });
  worker.join();
  EXPECT_TRUE(WinIsWindow(NULLHANDLE, top));
}

TEST_F(ThreadsTest, ANonOwnerMovesEnablesFocusesAndRestylesWithoutWaitingForTheOwner) {
  HWND top = Make(HWND_DESKTOP, 0, 0, 64, 64);
  HWND field = Make(top, 0, 0, 20, 10, 7);
  pmhost::ProcessPendingMessages();
  MessageLog::Instance().Take();
  const std::vector<ULONG> notices{WM_SIZE, WM_MOVE, WM_ENABLE, WM_SETFOCUS, WM_PRESPARAMCHANGED};

  // The owner blocks in join() for the whole time: any wait for it would hang the test.
  std::thread worker([&] {
    EXPECT_TRUE(WinSetWindowPos(field, NULLHANDLE, 4, 5, 30, 12, SWP_MOVE | SWP_SIZE));
    EXPECT_TRUE(WinSetFocus(HWND_DESKTOP, field));
    EXPECT_TRUE(WinEnableWindow(field, FALSE));
    EXPECT_TRUE(WinSetPresParam(field, PP_FONTNAMESIZE, 7, "8.Helv"));
    // The changes are made at once.
    SWP swp;
    EXPECT_TRUE(WinQueryWindowPos(field, &swp));
    EXPECT_EQ(swp.cx, 30);
    EXPECT_EQ(swp.x, 4);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), field);
    EXPECT_FALSE(WinIsWindowEnabled(field));
  });
  worker.join();
  EXPECT_TRUE(MessageLog::Instance().Take(notices).empty());  // nothing ran on the worker

  // The owner hears of each change, in order, on its own thread.
  pmhost::ProcessPendingMessages();
  EXPECT_EQ(MessageLog::Instance().Take(notices),
            (std::vector<Received>{{field, WM_SIZE, MPFROM2SHORT(20, 10), MPFROM2SHORT(30, 12)},
                                   {field, WM_MOVE, 0, 0},
                                   {field, WM_SETFOCUS, 0, TRUE},
                                   {field, WM_ENABLE, FALSE, 0},
                                   {field, WM_PRESPARAMCHANGED, PP_FONTNAMESIZE, 0}}));
}

}  // namespace

namespace {

TEST_F(ThreadsTest, AWindowWhoseThreadHasEndedAnswersNothingAndNobodyWaits) {
  HWND orphan;
  std::thread owner([&] {
    WinCreateMsgQueue(WinInitialize(0), 0);
    orphan = WinCreateWindow(HWND_OBJECT, kRecordingClass, "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP,
                             0, nullptr, nullptr);
  });  // ends without destroying its queue
  owner.join();
  ASSERT_TRUE(orphan);
  EXPECT_EQ(WinSendMsg(orphan, WM_USER, 1, 0), 0u);
  EXPECT_FALSE(WinPostMsg(orphan, WM_USER, 1, 0));
  EXPECT_FALSE(WinPostQueueMsg(WinQueryWindowQueue(orphan), WM_USER, 1, 0));
}

}  // namespace
