// One frame of the mail animation as the animation thread makes it: both expansions, the pass
// over the mask, the upload to the clock's bitmap and the copy to the clock window. Once over
// the frames of our own animation, and once for the heaviest frame, in which every byte of the
// picture changes and mask and data both come compressed.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/quiet_window.h"
#include "flm_encoder.h"
#include "mail/animation_player.h"
#include "mail/mail_animation.h"
#include "mail_pictures.h"
#include "pm/win.h"
#include "render/render.h"

namespace {

// A drawer with the clock window, made once for the life of the process.
void SetUpClock() {
  static bool made = false;
  if (made) return;
  made = true;
  const HWND drawer = CreateQuietDrawer("MailBenchWindow", 200, 80);
  CreateClockWindow(drawer);
  WinSetWindowPos(WinWindowFromID(drawer, CLOCK_WINDOW_ID), NULLHANDLE, 10, 8, 0, 0,
                  SWP_MOVE | SWP_SHOW);
}

// Plays `pictures` (the first loop start makes the animation endless) one frame per iteration.
void PlayFrames(benchmark::State& state, std::vector<flm::Picture> pictures) {
  SetUpClock();
  flm::Bytes file;
  std::string error;
  if (!flm::EncodeMailAnimation(pictures, &file, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  flm::Bytes picture(file.begin() + MAIL_PICTURE_OFFSET, file.begin() + MAIL_FRAMES_OFFSET);
  MailAnimationPlayer player(file.data() + MAIL_FRAMES_OFFSET,
                             static_cast<ULONG>(file.size() - MAIL_FRAMES_OFFSET),
                             static_cast<LONG>(pictures.size()));
  for (auto _ : state) {
    if (!player.ApplyNextFrame(picture.data())) {
      state.SkipWithError("the animation ended");
      return;
    }
    ShowMailAnimationFrame(picture.data());
  }
  state.counters["file_bytes"] = static_cast<double>(file.size());
}

void BM_MailFrameOurAnimation(benchmark::State& state) {
  std::vector<flm::Picture> pictures = flm::DrawMailPictures();
  pictures[1].flags |= LOOP_START;  // round and round the whole animation
  PlayFrames(state, pictures);
}
BENCHMARK(BM_MailFrameOurAnimation);

void BM_MailFrameEveryByteChanges(benchmark::State& state) {
  // Runs of 16 bytes, every byte different from the other picture's.
  flm::Bytes a(CLOCK_PIXELS_SIZE), b(CLOCK_PIXELS_SIZE);
  for (std::size_t i = 0; i < a.size(); ++i) {
    a[i] = static_cast<BYTE>(i / 16 % 200);
    b[i] = static_cast<BYTE>(a[i] + 1);
  }
  PlayFrames(state, {{a, 0}, {b, LOOP_START}, {a, 0}});
}
BENCHMARK(BM_MailFrameEveryByteChanges);

}  // namespace
