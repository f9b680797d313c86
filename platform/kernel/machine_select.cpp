// Which machine answers: the simulated one named by PMSHELL_MACHINE or UseSimulatedMachine,
// else the Linux machine.
#include <cerrno>  // program_invocation_short_name
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "kernel/simulated_machine.h"

namespace pmhost {

namespace {

std::mutex g_mutex;
std::shared_ptr<kernel::Machine> g_machine;
std::shared_ptr<kernel::SimulatedMachine> g_simulated;

}  // namespace

namespace kernel {

std::shared_ptr<Machine> CurrentMachine() {
  std::lock_guard lock(g_mutex);
  if (g_machine == nullptr) {
    auto real = std::make_shared<LinuxMachine>();
    const char* path = std::getenv("PMSHELL_MACHINE");
    if (path != nullptr && *path != '\0') {
      std::string error;
      g_simulated = SimulatedMachine::Load(path, real, &error);
      if (g_simulated == nullptr) {
        // Every reading of this program was meant to come from that file; running on the real
        // machine instead would show figures nobody asked for.
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, error.c_str());
        std::exit(2);
      }
      g_machine = g_simulated;
    } else {
      g_machine = std::move(real);
    }
  }
  return g_machine;
}

void UseMachine(std::shared_ptr<Machine> machine) {
  std::lock_guard lock(g_mutex);
  g_machine = std::move(machine);
}

}  // namespace kernel

bool UseSimulatedMachine(const char* path, std::string* error) {
  std::string message;
  if (path == nullptr || *path == '\0') {
    message = "no simulated machine file given";
  } else {
    auto simulated =
        kernel::SimulatedMachine::Load(path, std::make_shared<kernel::LinuxMachine>(), &message);
    if (simulated != nullptr) {
      std::lock_guard lock(g_mutex);
      g_simulated = simulated;
      g_machine = std::move(simulated);
      return true;
    }
  }
  if (error != nullptr) *error = message;
  return false;
}

void UseLinuxMachine() {
  std::lock_guard lock(g_mutex);
  g_simulated.reset();
  g_machine = std::make_shared<kernel::LinuxMachine>();
}

void RefreshSimulatedMachine() {
  std::shared_ptr<kernel::SimulatedMachine> simulated;
  {
    std::lock_guard lock(g_mutex);
    simulated = g_simulated;
  }
  if (simulated != nullptr) simulated->Refresh();
}

}  // namespace pmhost
