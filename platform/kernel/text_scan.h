// Small hand-rolled scanners for the kernel's text files: they run on every update cycle, so
// they avoid allocation and locale-dependent parsing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pmhost::kernel {

// Skips blanks, then reads an unsigned decimal number. False when no digit follows or the
// number does not fit 64 bits; `text` is advanced past what was read.
bool ScanUnsigned(std::string_view* text, std::uint64_t* value);

// The line that starts at the front of `text`, without its newline; `text` moves past it.
std::string_view TakeLine(std::string_view* text);

// Leading and trailing blanks (spaces, tabs, carriage returns) removed.
std::string_view Trim(std::string_view text);

// Undoes the octal escapes (\040 for a space) that the kernel writes into paths.
std::string UnescapeOctal(std::string_view text);

}  // namespace pmhost::kernel
