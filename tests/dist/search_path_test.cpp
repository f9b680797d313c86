// The library search paths (RUNPATH and RPATH) of every program and library, as built and as
// installed: each entry is an absolute folder or one found from the file's own ($ORIGIN). An
// empty entry, or a relative one, is read by the loader against the current folder, so that a
// library of the same name lying where the program is started would be loaded in its place.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "testclass/run_process.h"
#include "testclass/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

template <class T>
bool ReadAt(std::ifstream& in, std::uint64_t offset, T* out) {
  in.seekg(static_cast<std::streamoff>(offset));
  return static_cast<bool>(in.read(reinterpret_cast<char*>(out), sizeof *out));
}

// The RUNPATH and RPATH strings of a 64-bit ELF file's dynamic section; nothing for a file that
// is not ELF at all.
std::optional<std::vector<std::string>> SearchPaths(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  Elf64_Ehdr header;
  if (!ReadAt(in, 0, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
    return std::nullopt;
  }
  std::vector<std::string> paths;
  EXPECT_EQ(header.e_ident[EI_CLASS], ELFCLASS64) << file;
  for (unsigned i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr dynamic;
    if (!ReadAt(in, header.e_shoff + std::uint64_t{i} * header.e_shentsize, &dynamic) ||
        dynamic.sh_type != SHT_DYNAMIC) {
      continue;
    }
    Elf64_Shdr strings;
    EXPECT_TRUE(
        ReadAt(in, header.e_shoff + std::uint64_t{dynamic.sh_link} * header.e_shentsize, &strings))
        << file;
    for (std::uint64_t at = 0; at + sizeof(Elf64_Dyn) <= dynamic.sh_size; at += sizeof(Elf64_Dyn)) {
      Elf64_Dyn entry;
      if (!ReadAt(in, dynamic.sh_offset + at, &entry) || entry.d_tag == DT_NULL) break;
      if (entry.d_tag != DT_RUNPATH && entry.d_tag != DT_RPATH) continue;
      std::string path;
      in.seekg(static_cast<std::streamoff>(strings.sh_offset + entry.d_un.d_val));
      std::getline(in, path, '\0');
      paths.push_back(path);
    }
  }
  return paths;
}

// Checks every ELF file under `root`; answers how many there were.
int CheckTree(const fs::path& root) {
  int files = 0;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    if (!item.is_regular_file()) continue;
    const std::optional<std::vector<std::string>> paths = SearchPaths(item.path());
    if (!paths) continue;
    ++files;
    for (const std::string& path : *paths) {
      std::size_t start = 0;
      for (;;) {
        const std::size_t end = std::min(path.find(':', start), path.size());
        const std::string entry = path.substr(start, end - start);
        const bool absolute = entry.starts_with("/");
        const bool fromOrigin = entry.starts_with("$ORIGIN") || entry.starts_with("${ORIGIN}");
        EXPECT_TRUE(absolute || fromOrigin)
            << item.path() << " searches \"" << entry << "\" (of \"" << path << "\")";
        if (end == path.size()) break;
        start = end + 1;
      }
    }
  }
  return files;
}

TEST(SearchPaths, NoBuiltProgramOrLibrarySearchesTheCurrentFolder) {
  const char* bin = std::getenv("LUMARIS_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  // pmshell, setclass, libpmhost, wplumars.dll and the test programs at least.
  EXPECT_GE(CheckTree(bin), 4);
}

TEST(SearchPaths, NoInstalledProgramOrLibrarySearchesTheCurrentFolder) {
  testing_scratch::ScratchDir prefix;
  const std::string build = fs::path(std::getenv("LUMARIS_BIN_DIR")).parent_path();
  auto installed = testing_process::Run(
      {"/usr/bin/env", "cmake", "--install", build, "--prefix", prefix.path()}, prefix.path(), {});
  ASSERT_EQ(installed.exitStatus, 0) << installed.out << installed.err;
  // pmshell, setclass, libpmhost, wplumars.dll and its IMAP module, the setup command's mail
  // password helper, and the Wayland driver's module when built.
  EXPECT_EQ(CheckTree(prefix.path()), 6 + LUMARIS_WAYLAND_MODULE);
  // The programs find libpmhost beside the class library from wherever the tree lies.
  EXPECT_EQ(SearchPaths(prefix / "bin/pmshell"),
            std::vector<std::string>{"$ORIGIN/../lib/lumaris"});
  EXPECT_EQ(SearchPaths(prefix / "lib/lumaris/lumaris-mail-password"),
            std::vector<std::string>{"$ORIGIN"});
}

}  // namespace
