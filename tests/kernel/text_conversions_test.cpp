// The other forms a character takes: packed into one integer as WM_CHAR carries it (from a code
// point, as the keyboard gives it, or from text, as a mnemonic is matched) and back to bytes, and
// Latin-1 both ways, as the clipboard's STRING form and single-byte drawing calls take it.
#include <gtest/gtest.h>

#include <string>

#include "kernel/utf8.h"

namespace {

using namespace pmhost::utf8;

TEST(PackedCharacter, EveryLengthPacksFirstByteLowestAndUnpacksToItsBytes) {
  const struct {
    std::uint32_t codePoint;
    const char* bytes;
    std::uint32_t packed;
  } cases[] = {
      {'a', "a", 0x61},
      {0xE9, "\xC3\xA9", 0xA9C3},
      {0x20AC, "\xE2\x82\xAC", 0xAC82E2},
      {0x1F600, "\xF0\x9F\x98\x80", 0x80989FF0},
      {0x10FFFF, "\xF4\x8F\xBF\xBF", 0xBFBF8FF4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PackCodePoint(c.codePoint), c.packed) << c.bytes;
    const std::string text = std::string("x") + c.bytes + "y";
    EXPECT_EQ(PackCharacter(text, 1), c.packed) << c.bytes;
    EXPECT_EQ(UnpackCharacter(c.packed), c.bytes);
  }
}

TEST(PackedCharacter, WhatIsNoCharacterPacksAsNone) {
  for (std::uint32_t codePoint : {0u, 0xD800u, 0xDFFFu, 0x110000u, 0xFFFFFFFFu}) {
    EXPECT_EQ(PackCodePoint(codePoint), 0u) << std::hex << codePoint;
  }
  const struct {
    const char* text;
    std::size_t at;
  } cases[] = {
      {"\xC3\xA9", 1},          // inside a character
      {"\xC3", 0},              // cut short
      {"\xE2\x82", 0},          // cut short
      {"\xC0\xAF", 0},          // overlong
      {"\xED\xA0\x80", 0},      // a surrogate
      {"\xF5\x80\x80\x80", 0},  // beyond U+10FFFF
      {"a", 1},                 // past the end
  };
  for (const auto& c : cases) EXPECT_EQ(PackCharacter(c.text, c.at), 0u) << c.text;
  EXPECT_EQ(UnpackCharacter(0), "");
  // A key may carry anything: its bytes come back as they are, up to the first zero byte.
  EXPECT_EQ(UnpackCharacter(0x00FF00FF), "\xFF");
}

TEST(Latin1, EveryByteGoesToUtf8AndBack) {
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  const std::string utf8 = FromLatin1(all);
  EXPECT_TRUE(pmhost::IsValidUtf8(utf8));
  EXPECT_EQ(utf8.size(), 127u + 2 * 128u);
  EXPECT_EQ(FromLatin1("caf\xE9"), "caf\xC3\xA9");
  EXPECT_EQ(ToLatin1(utf8), all);
}

TEST(Latin1, WhatLatin1CannotHoldBecomesTheReplacement) {
  const struct {
    const char* utf8;
    const char* latin1;
  } cases[] = {
      {"\xE2\x82\xAC 5", "? 5"},      // beyond U+00FF
      {"\xF0\x9F\x98\x80!", "?!"},    // four bytes, one character
      {"a\xC3", "a?"},                // cut short
      {"\x80\x80x", "??x"},           // stray continuation bytes, one each
      {"\xC0\x80", "??"},             // an overlong zero is no character
      {"\xC3\xBF\xC4\x80", "\xFF?"},  // U+00FF is the last that fits
  };
  for (const auto& c : cases) EXPECT_EQ(ToLatin1(c.utf8), c.latin1) << c.utf8;
  EXPECT_EQ(ToLatin1("\xE2\x82\xAC", '_'), "_");
}

}  // namespace
