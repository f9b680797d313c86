// What drawing costs: a panel-like picture into a window space, and the clock's bitmap copy.
#include <benchmark/benchmark.h>

#include <vector>

#include "gpi/gpi.h"
#include "tests/gpi/canvas.h"
#include "tests/gpi/memory_space.h"

namespace {

constexpr LONG kWidth = 166, kHeight = 68;

void Sector(HPS hps, POINTL centre, LONG from, LONG sweep, LONG radius, LONG color) {
  GpiSetColor(hps, color);
  GpiMove(hps, &centre);
  GpiBeginPath(hps, 1);
  GpiPartialArc(hps, &centre, MAKEFIXED(radius, 0), MAKEFIXED((from + 90) % 360, 0),
                MAKEFIXED(sweep, 0));
  GpiLine(hps, &centre);
  GpiEndPath(hps);
  GpiFillPath(hps, 1, FPATH_ALTERNATE);
}

void Line(HPS hps, LONG color, POINTL from, POINTL to) {
  GpiSetColor(hps, color);
  GpiMove(hps, &from);
  GpiLine(hps, &to);
}

// Background, edge lines, four texts and five pie sectors, as a full redraw of the panel has them.
void DrawPanel(HPS hps) {
  RECTL panel{0, 0, kWidth - 1, kHeight - 1};
  GpiFillRectIndex(hps, &panel, CLR_PALEGRAY);
  Line(hps, CLR_DARKGRAY, {0, 67}, {165, 67});
  Line(hps, CLR_WHITE, {165, 66}, {0, 66});
  Line(hps, CLR_WHITE, {0, 0}, {165, 0});
  Line(hps, CLR_DARKGRAY, {165, 1}, {0, 1});
  GpiSetColor(hps, CLR_DEFAULT);
  const char* texts[] = {"MEM", "SFS", "ASS", "CPU"};
  for (int i = 0; i < 4; ++i) {
    POINTL at{86, 49 - 15 * i};
    GpiCharStringAt(hps, &at, 3, texts[i]);
  }
  const ARCPARAMS pie{-1, 1, 0, 0};
  GpiSetArcParams(hps, &pie);
  const POINTL centre{22, 34};
  Sector(hps, centre, 120, 240, 20, CLR_PALEGRAY);
  Sector(hps, centre, 0, 90, 18, CLR_DARKCYAN);
  Sector(hps, centre, 90, 30, 18, CLR_CYAN);
  Sector(hps, centre, 150, 210, 18, CLR_DARKGRAY);
  Sector(hps, {63, 34}, 0, 200, 18, CLR_DARKCYAN);
}

void BM_DrawPanel(benchmark::State& state) {
  gpitest::Canvas window(kWidth, kHeight);
  DrawPanel(window.hps());  // fonts are looked up once, at the first text
  for (auto _ : state) DrawPanel(window.hps());
}
BENCHMARK(BM_DrawPanel)->Unit(benchmark::kMicrosecond);

void BM_BitBltClock(benchmark::State& state) {
  const std::vector<BYTE> pixels(64 * 192, 0xCC);
  gpitest::MemorySpace clock(gpitest::Header24(64, 64), pixels.data());
  gpitest::Canvas window(64, 64);
  const POINTL points[3] = {{0, 0}, {64, 64}, {0, 0}};
  for (auto _ : state) GpiBitBlt(window.hps(), clock.hps, 3, points, ROP_SRCCOPY, BBO_IGNORE);
}
BENCHMARK(BM_BitBltClock)->Unit(benchmark::kMicrosecond);

}  // namespace
