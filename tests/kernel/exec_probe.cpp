// Started by the program-start tests: writes where it runs and one variable of the environment
// it was given into probe.txt in its current directory.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char**) {
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == nullptr) return 1;
  std::FILE* out = std::fopen("probe.txt", "w");
  if (out == nullptr) return 1;
  const char* mark = std::getenv("KERNEL_PROBE_MARK");
  std::fprintf(out, "%s\n%s\n%d\n", cwd, mark != nullptr ? mark : "", argc);
  return std::fclose(out) == 0 ? 0 : 1;
}
