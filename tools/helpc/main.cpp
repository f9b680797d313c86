// The help compiler: checks a help source with the platform's own help file parser and writes
// it as the help library. A damaged source stops the build with "file:line: reason".
//   lumaris_helpc SOURCE -o OUTPUT
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "help/help_file.h"

int main(int argc, char** argv) {
  if (argc != 4 || std::strcmp(argv[2], "-o") != 0) {
    std::fprintf(stderr, "usage: lumaris_helpc SOURCE -o OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
    return 1;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  pmhost::help::HelpDocument document;
  std::string error;
  if (!pmhost::help::ParseHelpText(text, argv[1], &document, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // Written under a temporary name first, so that a failed write leaves no half file behind.
  std::string temporary = std::string(argv[3]) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out.flush()) {
      std::fprintf(stderr, "%s: cannot be written\n", temporary.c_str());
      std::remove(temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), argv[3]) != 0) {
    std::fprintf(stderr, "%s: cannot be written\n", argv[3]);
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
