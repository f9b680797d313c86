// What every harness shares: a check that stops the run with a message when a property that
// must hold does not, and the input split into pieces.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// libFuzzer saves the input that made the process abort.
#define FUZZ_CHECK(condition, what)                                                  \
  do {                                                                               \
    if (!(condition)) {                                                              \
      std::fprintf(stderr, "%s:%d: %s: %s\n", __FILE__, __LINE__, #condition, what); \
      std::abort();                                                                  \
    }                                                                                \
  } while (false)

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The pieces of the input between zero bytes, as a command line's arguments.
inline std::vector<std::string> SplitAtZeros(std::string_view text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\0', start);
    if (end == std::string_view::npos) end = text.size();
    pieces.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// Whether `error` reads "<file>:<line>: <reason>", with a line from 1 and a reason.
inline bool IsFileLineReason(std::string_view error, std::string_view file) {
  if (!error.starts_with(file) || error.substr(file.size()).substr(0, 1) != ":") return false;
  std::size_t i = file.size() + 1;
  const std::size_t digits = i;
  while (i < error.size() && error[i] >= '0' && error[i] <= '9') ++i;
  return i > digits && error[digits] != '0' && error.substr(i, 2) == ": " && error.size() > i + 2;
}
