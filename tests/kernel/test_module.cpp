// A module for the module tests: two entries, one of them also known by ordinal, and the
// resources of test_module.rc.
#include "kernel/doscalls.h"

extern "C" {

int KernelTestAnswer() {
  return 42;
}
int KernelTestUnlisted() {
  return 7;
}

extern const MODULEORDINAL ModuleOrdinals[] = {{1, "KernelTestAnswer"}, {0, nullptr}};
}
