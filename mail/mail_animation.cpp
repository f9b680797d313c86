// The mail animation thread: frames applied to a picture of its own and shown in the clock
// window, about 30 a second; the frame it ends on is put into the clock picture. The thread
// draws from outside the window's own thread through render's ShowClockPicture, which never
// waits for that thread.
#include "mail/mail_animation.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "kernel/byte_reader.h"
#include "kernel/doscalls.h"
#include "mail/animation_format.h"
#include "mail/animation_player.h"
#include "render/render.h"
#include "settings/library_files.h"
#include "trace.h"

namespace {

constexpr auto kFramePause = std::chrono::milliseconds(33);
constexpr ULONG kThreadStack = 16384;
// The animation made at build time takes about 120 kB; a file more than a hundred times larger
// is not one to hold in memory.
constexpr ULONG kAnimationFileLimit = 16 << 20;

// One notice's animation at a time: the start and the stop run under the notice's lock, and a
// stop waits for the thread. Lives as long as the process, since the thread may still be
// ending while the process exits.
struct MailAnimation {
  std::mutex mutex;
  std::condition_variable changed;
  bool stopRequested = false;
  bool threadRunning = false;
  ULONG framesShown = 0;
  // The frame records (MailAnimationData) and the picture that the frames change: released by
  // the thread when it ends by itself, or by the stop once the thread has ended.
  std::unique_ptr<BYTE[]> records;
  std::unique_ptr<BYTE[]> picture;
  ULONG recordsSize = 0;
  LONG frameCount = 0;
};
MailAnimation& Animation() {
  static MailAnimation* animation = new MailAnimation;
  return *animation;
}

BYTE MailAnimationHeader[MAIL_HEADER_SIZE];
TID MailAnimationThread = 0;

LONG FrameCountOf(const BYTE* header) {
  ULONG count = 0;
  pmhost::ByteReader(header, MAIL_HEADER_SIZE).Read(MAIL_FRAME_COUNT_OFFSET, &count);
  return static_cast<LONG>(count);
}

// Counts the frame just shown and pauses; answers true when a stop was asked for.
bool PauseOrStop(MailAnimation& a) {
  std::unique_lock lock(a.mutex);
  ++a.framesShown;
  a.changed.notify_all();
  return a.changed.wait_for(lock, kFramePause, [&a] { return a.stopRequested; });
}

bool StopRequested(MailAnimation& a) {
  std::lock_guard lock(a.mutex);
  return a.stopRequested;
}

// The thread's body. Its player, with the two work areas, lies on the thread's stack.
void PlayMailAnimation(ULONG) {
  MailAnimation& a = Animation();
  {
    MailAnimationPlayer player(a.records.get(), a.recordsSize, a.frameCount);
    for (ULONG shown = 1; !StopRequested(a) && player.ApplyNextFrame(a.picture.get()); ++shown) {
      ShowMailAnimationFrame(a.picture.get());
      pmhost::Trace("mail", "the notice's frame %lu is shown", static_cast<unsigned long>(shown));
      if (PauseOrStop(a)) break;
    }
  }
  // The clock picture keeps what the window shows, whether the animation ended or was stopped.
  PutClockPicture(a.picture.get());
  std::lock_guard lock(a.mutex);
  a.records.reset();
  a.picture.reset();
  a.threadRunning = false;
  a.changed.notify_all();
}

}  // namespace

void ShowMailAnimationFrame(const BYTE* picture) {
  ShowClockPicture(picture);
}

std::string MailAnimationFilePath() {
  return CompanionFiles.animation;
}

void StartMailAnimation() {
  const std::string path = MailAnimationFilePath();
  // Read whole into memory of our own first, so that a file changed meanwhile changes nothing.
  std::string file;
  if (path.empty() || pmhost::ReadSmallFile(path.c_str(), kAnimationFileLimit, &file) != NO_ERROR ||
      file.size() < MAIL_FRAMES_OFFSET) {
    return;
  }
  const ULONG recordsSize = static_cast<ULONG>(file.size() - MAIL_FRAMES_OFFSET);
  std::unique_ptr<BYTE[]> records(new (std::nothrow) BYTE[recordsSize + 1]);
  std::unique_ptr<BYTE[]> picture(new (std::nothrow) BYTE[CLOCK_PIXELS_SIZE]);
  if (!records || !picture) return;
  const auto* bytes = reinterpret_cast<const BYTE*>(file.data());
  std::memcpy(picture.get(), bytes + MAIL_PICTURE_OFFSET, CLOCK_PIXELS_SIZE);
  // Without a clock picture to put frames into there is nothing to play.
  if (!PutClockPicture(picture.get())) return;
  std::memcpy(records.get(), bytes + MAIL_FRAMES_OFFSET, recordsSize);
  std::memcpy(MailAnimationHeader, bytes, MAIL_HEADER_SIZE);
  file = {};

  MailAnimation& a = Animation();
  {
    std::lock_guard lock(a.mutex);
    a.records = std::move(records);
    a.picture = std::move(picture);
    a.recordsSize = recordsSize;
    a.frameCount = FrameCountOf(MailAnimationHeader);
    a.stopRequested = false;
    a.threadRunning = true;
    a.framesShown = 0;
  }
  if (DosCreateThread(&MailAnimationThread, PlayMailAnimation, 0, CREATE_READY, kThreadStack) !=
      NO_ERROR) {
    std::lock_guard lock(a.mutex);
    a.records.reset();
    a.picture.reset();
    a.threadRunning = false;
  }
}

void StopMailAnimation() {
  MailAnimation& a = Animation();
  std::unique_lock lock(a.mutex);
  a.stopRequested = true;
  a.changed.notify_all();
  a.changed.wait(lock, [&a] { return !a.threadRunning; });
  a.records.reset();
  a.picture.reset();
}

ULONG MailAnimationFramesShown() {
  MailAnimation& a = Animation();
  std::lock_guard lock(a.mutex);
  return a.framesShown;
}

ULONG WaitForMailAnimationFrames(ULONG count) {
  MailAnimation& a = Animation();
  std::unique_lock lock(a.mutex);
  a.changed.wait(lock, [&] { return a.framesShown >= count || !a.threadRunning; });
  return a.framesShown;
}

bool MailAnimationPlaying() {
  MailAnimation& a = Animation();
  std::lock_guard lock(a.mutex);
  return a.threadRunning;
}
