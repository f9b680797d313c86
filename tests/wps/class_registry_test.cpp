// The registry file: what parses, what is refused with the file and line named, and that the
// written text reads back the same.
#include "som/class_registry.h"

#include <gtest/gtest.h>

namespace {

// Feeds registry text to the parser and checks the resulting maps, then formats them and parses
// again to show that nothing is lost. The second test gives one bad line per case and expects the
// exact message, with the registry passed in left as it was.
TEST(ClassRegistryText, ParsesSectionsAndKeepsPathsAsGiven) {
  pmhost::ClassRegistry registry;
  std::string error;
  ASSERT_TRUE(pmhost::ParseClassRegistry(
      "\n[classes]\n  WPLumaris =  c:\\My Tools\\wplumars.dll \r\nWPOther=d:\\x=y.dll\n"
      "[replacements]\nWPLaunchPad = WPLumaris\n",
      "classes", &registry, &error))
      << error;
  // Blanks around the value and the carriage return are dropped, while the blank inside the path
  // stays.
  EXPECT_EQ(registry.classes.at("WPLumaris"), "c:\\My Tools\\wplumars.dll");
  // The line is split at its first '=', so a later one belongs to the path.
  EXPECT_EQ(registry.classes.at("WPOther"), "d:\\x=y.dll");
  EXPECT_EQ(registry.replacements.at("WPLaunchPad"), "WPLumaris");

  pmhost::ClassRegistry again;
  ASSERT_TRUE(
      pmhost::ParseClassRegistry(pmhost::FormatClassRegistry(registry), "classes", &again, &error));
  EXPECT_EQ(again.classes, registry.classes);
  EXPECT_EQ(again.replacements, registry.replacements);
}

TEST(ClassRegistryText, NamesFileAndLineOfABadLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"WPLumaris = c:\\a.dll\n", "/h/classes:1: entry outside [classes] or [replacements]"},
      {"[classes]\n\n[objects]\n", "/h/classes:3: unknown section"},
      {"[classes]\nWPLumaris c:\\a.dll\n", "/h/classes:2: expected \"name = value\""},
      {"[classes]\nWPLumaris =\n", "/h/classes:2: expected \"name = value\""},
      {"[classes]\n = c:\\a.dll\n", "/h/classes:2: expected \"name = value\""},
      {"[replacements]\nWPLaunchPad = WP Lumaris\n", "/h/classes:2: expected \"name = value\""},
      {"[classes]\nA = c:\\a.dll\nA = c:\\b.dll\n", "/h/classes:3: duplicate entry"},
  };
  for (const Case& c : cases) {
    pmhost::ClassRegistry registry;
    // An entry placed beforehand shows whether a failed parse cleared or replaced the caller's
    // registry, even when valid lines came before the bad one.
    registry.classes["Untouched"] = "x";
    std::string error;
    EXPECT_FALSE(pmhost::ParseClassRegistry(c.text, "/h/classes", &registry, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(registry.classes.count("Untouched"), 1u) << "a failed parse changes nothing";
  }
}

}  // namespace
