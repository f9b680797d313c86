// The cost of a method call through the class table (every shell call to a class takes it) and
// of reading the class registry (each start of the shell and each registration call).
#include <benchmark/benchmark.h>

#include <string>

#include "som/class_registry.h"
#include "som/som.h"
#include "wps/wps.h"

namespace {

void BM_ClassMethodCall(benchmark::State& state) {
  SOMClass* launchPad = WPLaunchPadNewClass(1, 2);
  for (auto _ : state) benchmark::DoNotOptimize(_wpclsQueryStyle(launchPad));
}
BENCHMARK(BM_ClassMethodCall);

void BM_InstanceMethodCall(benchmark::State& state) {
  auto* pad = static_cast<WPLaunchPad*>(somNewObject(WPLaunchPadNewClass(1, 2)));
  for (auto _ : state) benchmark::DoNotOptimize(_wpQueryDrawerHWND(pad, 0));
  somFreeObject(pad);
}
BENCHMARK(BM_InstanceMethodCall);

void BM_ParseClassRegistry(benchmark::State& state) {
  pmhost::ClassRegistry registry;
  for (int i = 0; i < state.range(0); ++i) {
    std::string name = "WPClass" + std::to_string(i);
    registry.classes[name] = "c:\\some\\directory\\" + name + ".dll";
  }
  registry.replacements["WPLaunchPad"] = "WPClass0";
  std::string text = pmhost::FormatClassRegistry(registry);
  std::string error;
  for (auto _ : state) {
    pmhost::ClassRegistry parsed;
    benchmark::DoNotOptimize(pmhost::ParseClassRegistry(text, "classes", &parsed, &error));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseClassRegistry)->Arg(1)->Arg(100);

}  // namespace
