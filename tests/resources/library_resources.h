// The class library's resources as the platform finds them: wplumars.dll loaded once per test
// program, its resources' bytes copied out so a test can damage them.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "kernel/doscalls.h"

inline HMODULE LibraryModule() {
  static HMODULE module = [] {
    std::string os2;
    HMODULE loaded;
    char failName[256] = {};
    EXPECT_TRUE(pmhost::LinuxToOs2Path(WPLUMARS_DLL, &os2));
    EXPECT_EQ(DosLoadModule(failName, sizeof failName, os2.c_str(), &loaded), NO_ERROR) << failName;
    return loaded;
  }();
  return module;
}

inline std::vector<BYTE> ResourceBytes(ULONG type, ULONG id) {
  PVOID data = nullptr;
  ULONG size = 0;
  if (DosGetResource(LibraryModule(), type, id, &data) != NO_ERROR ||
      DosQueryResourceSize(LibraryModule(), type, id, &size) != NO_ERROR) {
    ADD_FAILURE() << "no resource " << type << " " << id;
    return {};
  }
  const auto* bytes = static_cast<const BYTE*>(data);
  std::vector<BYTE> copy(bytes, bytes + size);
  EXPECT_EQ(DosFreeResource(data), NO_ERROR);
  return copy;
}
