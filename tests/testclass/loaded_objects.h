// Which shared objects the test's process has mapped: for the tests that check a library is
// loaded only when it is needed.
#pragma once

#include <link.h>

#include <string>

namespace testing_loaded {

// Whether a loaded object's file name holds `part`.
inline bool Mapped(const char* part) {
  struct Search {
    const char* part;
    bool found;
  } search{part, false};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        if (info->dlpi_name != nullptr &&
            std::string(info->dlpi_name).find(s->part) != std::string::npos) {
          s->found = true;
        }
        return 0;
      },
      &search);
  return search.found;
}

}  // namespace testing_loaded
