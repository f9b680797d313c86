// Anchor blocks, message queues, sending and posting, and the message loop. A window's
// procedure runs only on its owner thread: a message sent from another thread waits in the
// owner's queue, and the sender keeps answering messages sent to itself while it waits.
#include <atomic>

#include "pm/window_manager.h"

namespace pmhost {
namespace {

void Reply(const std::shared_ptr<SentMessage>& sent, MRESULT result) {
  std::lock_guard<std::mutex> guard(*sent->waitLock);
  sent->result = result;
  sent->done = true;
  sent->wake->notify_all();
}

// Takes the queue out of the handle table and answers what was sent to it with 0: nobody will
// run those messages now, and their senders must not wait forever.
void CloseQueue(MessageQueue& q) {
  {
    std::lock_guard<std::mutex> guard(Wm().lock);
    Wm().queues.Remove(q.handle.value);
  }
  std::deque<std::shared_ptr<SentMessage>> unanswered;
  {
    std::lock_guard<std::mutex> guard(q.lock);
    q.closed = true;
    unanswered.swap(q.sent);
  }
  for (auto& sent : unanswered) Reply(sent, 0);
}

// A thread's queue; a thread that ends without destroying it closes it all the same.
struct QueueHolder {
  std::shared_ptr<MessageQueue> queue;
  ~QueueHolder() {
    if (queue) CloseQueue(*queue);
  }
};

thread_local QueueHolder tlsHolder;
thread_local HAB tlsHab;
std::atomic<std::uint32_t> nextHab{1};

}  // namespace

// The notifications come after the queue's lock is let go: a thread woken while the notifier
// still holds it would only block on it again, two more switches for nothing.
bool MessageQueue::Post(const QMSG& qmsg) {
  {
    std::lock_guard<std::mutex> guard(lock);
    if (closed) return false;
    posted.push_back(qmsg);
    ++postCount;
  }
  wake.notify_all();
  return true;
}

void MessageQueue::Wake() {
  {
    std::lock_guard<std::mutex> guard(lock);
    // Already told and not yet looked: the owner will see this change too.
    if (woken) return;
    woken = true;
  }
  wake.notify_all();
}

MessageQueue* CurrentQueue() {
  return tlsHolder.queue.get();
}
std::shared_ptr<MessageQueue> CurrentQueueShared() {
  return tlsHolder.queue;
}

MRESULT CallWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PFNWP proc;
  {
    std::lock_guard<std::mutex> guard(Wm().lock);
    Window* w = FindWindowLocked(hwnd);
    if (w == nullptr) return 0;
    proc = w->proc;
  }
  return proc(hwnd, msg, mp1, mp2);
}

void ReplyToSentMessages(MessageQueue& q) {
  for (;;) {
    std::shared_ptr<SentMessage> sent;
    {
      std::lock_guard<std::mutex> guard(q.lock);
      if (q.sent.empty()) return;
      sent = q.sent.front();
      q.sent.pop_front();
    }
    Reply(sent, CallWindowProc(sent->hwnd, sent->msg, sent->mp1, sent->mp2));
  }
}

void Notices::AddLocked(const Window* w, ULONG msg, MPARAM mp1, MPARAM mp2) {
  notices_.push_back({w->self, w->queue, msg, mp1, mp2});
}

void Notices::Deliver() {
  for (const Notice& n : notices_) {
    if (n.queue->thread == std::this_thread::get_id()) {
      CallWindowProc(n.hwnd, n.msg, n.mp1, n.mp2);
    } else {
      n.queue->Post({n.hwnd, n.msg, n.mp1, n.mp2, InputClockMs(), {}});
    }
  }
  notices_.clear();
}

void Notices::Post() {
  for (const Notice& n : notices_) n.queue->Post({n.hwnd, n.msg, n.mp1, n.mp2, InputClockMs(), {}});
  notices_.clear();
}

namespace {

// WinGetMsg's filters: the window (or one of its descendants) and the message range, where
// first > last means everything outside (last, first) and 0, 0 means every message.
struct MessageFilter {
  HWND window;
  ULONG first = 0, last = 0;

  bool PassesRange(ULONG msg) const {
    if (first == 0 && last == 0) return true;
    return first <= last ? (msg >= first && msg <= last) : (msg >= first || msg <= last);
  }
  // Caller holds Wm().lock.
  bool PassesLocked(HWND hwnd, ULONG msg) const {
    if (!PassesRange(msg)) return false;
    if (!window) return true;
    for (Window* w = FindWindowLocked(hwnd); w != nullptr; w = w->parent) {
      if (w->self == window) return true;
    }
    return false;
  }
};

// The next window to offer a key that `hwnd` did not take: its owner, else its parent; null at
// the end of the chain. Caller holds Wm().lock.
Window* NextForKeyLocked(HWND hwnd) {
  Window* w = FindWindowLocked(hwnd);
  if (w == nullptr) return nullptr;
  if (Window* owner = FindWindowLocked(w->owner)) return owner;
  return w->parent;
}

// WM_CHAR goes to its window and, while nobody takes it (the procedure returns FALSE), up the
// owner chain; a window of another thread gets it posted and carries the chain on there.
MRESULT DispatchKey(const QMSG& qmsg) {
  HWND hwnd = qmsg.hwnd;
  for (int depth = 0; depth < 64; ++depth) {
    MRESULT used = CallWindowProc(hwnd, WM_CHAR, qmsg.mp1, qmsg.mp2);
    if (used != 0) return used;
    std::lock_guard<std::mutex> guard(Wm().lock);
    Window* next = NextForKeyLocked(hwnd);
    if (next == nullptr) return 0;
    if (!IsOwnerThread(next)) {
      QMSG passed = qmsg;
      passed.hwnd = next->self;
      next->queue->Post(passed);
      return 0;
    }
    hwnd = next->self;
  }
  return 0;
}

}  // namespace

}  // namespace pmhost

using namespace pmhost;

ERRORID WinGetLastError(HAB) {
  return TakeLastError();
}

HAB WinInitialize(ULONG) {
  if (!tlsHab) tlsHab = HAB{PackHandle(HandleKind::kAnchorBlock, 0, nextHab.fetch_add(1))};
  return tlsHab;
}

BOOL WinTerminate(HAB hab) {
  if (!hab || hab != tlsHab) return FALSE;
  tlsHab = NULLHANDLE;
  return TRUE;
}

HMQ WinCreateMsgQueue(HAB hab, LONG) {
  if (tlsHolder.queue) return tlsHolder.queue->handle;
  auto q = std::make_shared<MessageQueue>();
  q->thread = std::this_thread::get_id();
  q->hab = hab ? hab : WinInitialize(0);
  {
    std::lock_guard<std::mutex> guard(Wm().lock);
    q->handle = HMQ{Wm().queues.Add(q.get())};
  }
  if (!q->handle) return NULLHANDLE;
  tlsHolder.queue = q;
  return q->handle;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
  std::shared_ptr<MessageQueue> q = tlsHolder.queue;
  if (!q || q->handle != hmq) return FALSE;
  CloseQueue(*q);
  tlsHolder.queue.reset();
  return TRUE;
}

HMQ WinQueryWindowQueue(HWND hwnd) {
  WindowScope w(hwnd, "WinQueryWindowQueue");
  return w ? w->queue->handle : NULLHANDLE;
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  std::shared_ptr<MessageQueue> target;
  {
    WindowScope w(hwnd, "WinSendMsg");
    if (!w) return 0;
    target = w->queue;
  }
  if (target->thread == std::this_thread::get_id()) return CallWindowProc(hwnd, msg, mp1, mp2);

  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = hwnd;
  sent->msg = msg;
  sent->mp1 = mp1;
  sent->mp2 = mp2;
  MessageQueue* own = CurrentQueue();
  std::mutex privateLock;
  std::condition_variable privateWake;
  sent->waitLock = own != nullptr ? &own->lock : &privateLock;
  sent->wake = own != nullptr ? &own->wake : &privateWake;
  {
    std::lock_guard<std::mutex> guard(target->lock);
    if (target->closed) return 0;
    target->sent.push_back(sent);
    target->wake.notify_all();
  }
  for (;;) {
    {
      std::unique_lock<std::mutex> guard(*sent->waitLock);
      sent->wake->wait(guard, [&] { return sent->done || (own != nullptr && !own->sent.empty()); });
      if (sent->done) return sent->result;
    }
    ReplyToSentMessages(*own);
  }
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  std::shared_ptr<MessageQueue> target;
  if (!hwnd) {
    target = tlsHolder.queue;  // a message for the thread itself, WM_QUIT for one
  } else {
    WindowScope w(hwnd, "WinPostMsg");
    if (!w) return FALSE;
    target = w->queue;
  }
  if (!target) return FALSE;
  QMSG qmsg;
  qmsg.hwnd = hwnd;
  qmsg.msg = msg;
  qmsg.mp1 = mp1;
  qmsg.mp2 = mp2;
  return target->Post(qmsg) ? TRUE : FALSE;
}

BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2) {
  std::lock_guard<std::mutex> guard(Wm().lock);
  MessageQueue* q = Wm().queues.Get(hmq.value);
  if (q == nullptr) {
    FailCall("pm", PMERR_INVALID_HMQ, "WinPostQueueMsg", "no message queue", hmq.value);
    return FALSE;
  }
  QMSG qmsg;
  qmsg.msg = msg;
  qmsg.mp1 = mp1;
  qmsg.mp2 = mp2;
  return q->Post(qmsg) ? TRUE : FALSE;
}

// Messages outside the filters stay queued, in order, for a later call.
BOOL WinGetMsg(HAB, QMSG* pqmsg, HWND hwndFilter, ULONG msgFirst, ULONG msgLast) {
  MessageQueue* q = CurrentQueue();
  if (q == nullptr || pqmsg == nullptr) {
    SetLastError(q == nullptr ? PMERR_INVALID_HMQ : PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  const MessageFilter filter{hwndFilter, msgFirst, msgLast};
  for (;;) {
    ReplyToSentMessages(*q);
    std::uint64_t seen;
    {
      std::lock_guard<std::mutex> wmGuard(Wm().lock);
      std::lock_guard<std::mutex> guard(q->lock);
      q->woken = false;
      seen = q->postCount;
      for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
        if (!filter.PassesLocked(it->hwnd, it->msg)) continue;
        *pqmsg = *it;
        q->posted.erase(it);
        return pqmsg->msg == WM_QUIT ? FALSE : TRUE;
      }
      // Paints come last, when nothing else waits.
      HWND paint = filter.PassesRange(WM_PAINT) ? FindPaintLocked(q) : HWND{};
      if (paint && filter.PassesLocked(paint, WM_PAINT)) {
        *pqmsg = QMSG{};
        pqmsg->hwnd = paint;
        pqmsg->msg = WM_PAINT;
        return TRUE;
      }
    }
    std::unique_lock<std::mutex> guard(q->lock);
    q->wake.wait(guard, [&] { return q->woken || q->postCount != seen || !q->sent.empty(); });
  }
}

MRESULT WinDispatchMsg(HAB, const QMSG* pqmsg) {
  if (pqmsg == nullptr || !pqmsg->hwnd) return 0;
  if (pqmsg->msg == WM_PAINT) {
    PaintOne(pqmsg->hwnd);
    return 0;
  }
  {
    std::lock_guard<std::mutex> guard(Wm().lock);
    Window* w = FindWindowLocked(pqmsg->hwnd);
    if (w == nullptr || !IsOwnerThread(w)) return 0;
  }
  if (pqmsg->msg == WM_CHAR) return DispatchKey(*pqmsg);
  return CallWindowProc(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
}

void pmhost::ProcessPendingMessages() {
  MessageQueue* q = CurrentQueue();
  if (q == nullptr) return;
  for (;;) {
    ReplyToSentMessages(*q);
    QMSG qmsg;
    bool have = false;
    {
      std::lock_guard<std::mutex> guard(q->lock);
      q->woken = false;
      // WM_QUIT stays queued for the thread's own loop.
      if (!q->posted.empty() && q->posted.front().msg != WM_QUIT) {
        qmsg = q->posted.front();
        q->posted.pop_front();
        have = true;
      }
    }
    if (!have) {
      std::lock_guard<std::mutex> guard(Wm().lock);
      qmsg.hwnd = FindPaintLocked(q);
      qmsg.msg = WM_PAINT;
      have = static_cast<bool>(qmsg.hwnd);
    }
    if (!have) return;
    WinDispatchMsg(q->hab, &qmsg);
  }
}
