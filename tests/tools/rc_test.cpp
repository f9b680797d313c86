// The resource compiler: what a script compiles to, read back through the platform's readers,
// and the file:line reason of each kind of mistake.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <map>

#include "controls/dialog_template.h"
#include "header_constants.h"
#include "help/help_table.h"
#include "kernel/doscalls.h"
#include "kernel/temp_dir.h"
#include "script.h"

namespace {

// A header in the forms the compiler reads, with a comment that must not count.
const char kHeader[] = R"(#pragma once
inline constexpr ULONG ID_DLG = 0x0100;
inline constexpr ULONG STYLE_A =
    0x10;  // split by the formatter
#define STYLE_B 0x20
inline const char* const WC_THING = WinClassFromNumber(0xFFFF0028);
// inline constexpr ULONG ID_DLG = 7;
/* #define STYLE_B 3 */
)";

const std::vector<BYTE> kBlack = {0, 0, 0, 0};

class RcTest : public ::testing::Test {
 protected:
  // Rewrites the header next to the script on every call, so a script may include ids.h without
  // further setup. A ScriptError passes through to the caller; a test that wants its text uses
  // ErrorOf instead.
  rc::CompiledScript Compile(const std::string& script) {
    dir_.Write("ids.h", kHeader);
    return rc::CompileScript(dir_.Write("test.rc", script), {dir_.path().string()});
  }

  // The reason that compiling `script` gives, "" when it compiles.
  std::string ErrorOf(const std::string& script) {
    // Other exception types are let through, so gtest reports them as a failure of the test rather
    // than as a reason.
    try {
      Compile(script);
    } catch (const rc::ScriptError& error) {
      return error.what();
    }
    return "";
  }

  TempDir dir_;
};

// One script goes through the compiler in memory, and the bytes of each resource are then handed
// to the platform's own reader. The resources are expected in the order the script defines them:
// dialog, help table, help subtable.
TEST_F(RcTest, ADialogAndHelpTablesCompileToWhatTheReadersDecode) {
  const rc::CompiledScript compiled = Compile(R"(INCLUDE "ids.h"   // found beside the script
DIALOG ID_DLG, "frame", -4, 2, 100, 50, STYLE_A | STYLE_B
  PRESPARAM 15, "8.Helv"
BEGIN
  CONTROL 7, WC_THING, "café \"x\"", 1, 2, 3, 4, STYLE_A
    PRESPARAM 1, 0x00FF8000
  CONTROL 0x10000,
    "MyClass", "", 5, 6,
    7, 8, 0xFFFFFFFF
END
HELPTABLE 4096
BEGIN
  HELPITEM 42, 8192, 1000
END
HELPSUBTABLE 8192
BEGIN
  HELPSUBITEM 42, 1100
  HELPSUBITEM ID_DLG, 1200
END
)");
  ASSERT_EQ(compiled.resources.size(), 3u);
  EXPECT_EQ(compiled.files.size(), 2u);  // the script and its header

  const rc::CompiledResource& dialog = compiled.resources[0];
  EXPECT_EQ(dialog.type, RT_DIALOG);
  // The header also holds ID_DLG = 7 behind a line comment; reading that line would give 7 or a
  // clash instead of 0x100.
  EXPECT_EQ(dialog.id, 0x100u);
  pmhost::DialogTemplate decoded;
  std::string reason;
  // An assertion rather than an expectation, since the checks below are meaningless on a template
  // that was not decoded.
  ASSERT_TRUE(
      pmhost::ReadDialogTemplate(dialog.bytes.data(), dialog.bytes.size(), &decoded, &reason))
      << reason;
  EXPECT_EQ(decoded.frame.classNumber, 1u);
  EXPECT_EQ(decoded.frame.text, "frame");
  // STYLE_A | STYLE_B is 0x10 | 0x20 = 0x30. This also shows that a value on the line after its
  // '=' is found and that the block comment's STYLE_B 3 is skipped.
  EXPECT_EQ(decoded.frame.style, 0x30u);
  EXPECT_EQ(
      std::vector<SHORT>({decoded.frame.x, decoded.frame.y, decoded.frame.cx, decoded.frame.cy}),
      std::vector<SHORT>({-4, 2, 100, 50}));
  ASSERT_EQ(decoded.frame.presParams.size(), 1u);
  EXPECT_EQ(decoded.frame.presParams[0].id, 15u);
  // A text parameter is stored with its closing zero: six characters of 8.Helv make seven bytes.
  EXPECT_EQ(decoded.frame.presParams[0].value,
            std::vector<BYTE>({'8', '.', 'H', 'e', 'l', 'v', 0}));

  ASSERT_EQ(decoded.items.size(), 2u);
  const pmhost::DialogItemTemplate& thing = decoded.items[0];
  // WC_THING is 0xFFFF0028 in the header, and the template keeps the low 16 bits, 0x28, as the
  // class number.
  EXPECT_EQ(thing.classNumber, 0x28u);
  EXPECT_EQ(thing.text, "caf\u00e9 \"x\"");
  ASSERT_EQ(thing.presParams.size(), 1u);
  // A numeric parameter becomes four bytes, lowest first, so 0x00FF8000 is stored as 00 80 FF 00.
  EXPECT_EQ(thing.presParams[0].value, std::vector<BYTE>({0x00, 0x80, 0xFF, 0x00}));
  const pmhost::DialogItemTemplate& named = decoded.items[1];
  // A class given as quoted text leaves the number 0 and fills className. This control is spread
  // over three lines of the script, so the fields below also show that a trailing comma continues
  // a statement.
  EXPECT_EQ(named.classNumber, 0u);
  EXPECT_EQ(named.className, "MyClass");
  // One more than 16 bits can hold: an item's id may be that large, while a dialog's own id must
  // stay within 65535.
  EXPECT_EQ(named.id, 0x10000u);
  EXPECT_EQ(named.style, 0xFFFFFFFFu);
  EXPECT_EQ(named.text, "");
  EXPECT_EQ(named.cy, 8);

  std::vector<pmhost::HelpTableEntry> table;
  ASSERT_TRUE(pmhost::ReadHelpTable(compiled.resources[1].bytes.data(),
                                    compiled.resources[1].bytes.size(), &table, &reason));
  // The item refers to subtable 8192 before the script defines it, so a forward reference must
  // compile.
  EXPECT_EQ(table, std::vector<pmhost::HelpTableEntry>({{42, 8192, 1000}}));
  std::vector<pmhost::HelpSubtableItem> subtable;
  ASSERT_TRUE(pmhost::ReadHelpSubtable(compiled.resources[2].bytes.data(),
                                       compiled.resources[2].bytes.size(), &subtable, &reason));
  // ID_DLG works as a window id here too, and 0x0100 reads back as 256.
  EXPECT_EQ(subtable, std::vector<pmhost::HelpSubtableItem>({{42, 1100}, {256, 1200}}));
}

// Each row gives a script, the line the error must name and the start of the reason. A block
// without END and a statement cut off by the end of the script are reported where they begin, not
// where the text runs out; a reference to an undefined subtable is reported at its HELPITEM.
TEST_F(RcTest, EachMistakeNamesItsLineAndReason) {
  const struct {
    const char* script;
    int line;
    const char* reason;
  } cases[] = {
      {"FOO 1", 1, "unknown statement FOO"},
      {"\n\nDIALOG 1, \"x\", 0, 0, 10, 10", 3, "DIALOG takes 7 arguments"},
      {"DIALOG NOPE, \"x\", 0, 0, 1, 1, 0", 1, "unknown name NOPE"},
      {"DIALOG 70000, \"x\", 0, 0, 1, 1, 0", 1, "the dialog id 70000 is outside 1 to 65535"},
      {"DIALOG 1, \"x\", 0, 0, -1, 1, 0", 1, "cx -1 is outside 0 to 32767"},
      {"DIALOG 1, \"x\", 40000, 0, 1, 1, 0", 1, "x 40000 is outside"},
      {"DIALOG 1, x, 0, 0, 1, 1, 0", 1, "the text must be a text in quotes"},
      {"DIALOG 1, \"x\", 0, 0, 1, 1, 0 0", 1, "expected '|' or ','"},
      {"CONTROL 1, 5, \"x\", 0, 0, 1, 1, 0", 1, "CONTROL outside a DIALOG block"},
      {"DIALOG 1, \"x\", 0, 0, 1, 1, 0\nBEGIN\n", 1, "DIALOG 1 has no END"},
      {"DIALOG 1, \"x\", 0, 0, 1, 1, 0\nCONTROL 1, 5, \"x\", 0, 0, 1, 1, 0", 2,
       "CONTROL outside a DIALOG block"},
      {"END", 1, "END without BEGIN"},
      {"BEGIN", 1, "BEGIN without"},
      {"HELPSUBTABLE 5\nBEGIN\nEND\nHELPSUBTABLE 5", 4, "HELPSUBTABLE 5 is defined already"},
      {"HELPTABLE 5\nBEGIN\nHELPSUBTABLE 6", 3, "HELPSUBTABLE inside HELPTABLE 5"},
      {"HELPTABLE 5\nBEGIN\nHELPITEM 0, 1, 1\nEND", 3, "the window id 0 is outside 1 to 65535"},
      {"HELPTABLE 5\nBEGIN\nHELPSUBITEM 1, 1\nEND", 3, "HELPSUBITEM outside a HELPSUBTABLE"},
      {"HELPTABLE 5\nBEGIN\nHELPITEM 1, 6, 0\nEND\nHELPSUBTABLE 7\nBEGIN\nEND", 3,
       "there is no HELPSUBTABLE 6"},
      {"HELPSUBTABLE 5\nBEGIN\nHELPSUBITEM , 1\nEND", 3, "missing window"},
      {"HELPSUBTABLE 5\nBEGIN\nHELPSUBITEM 1, 70000\nEND", 3, "the panel 70000 is outside"},
      {"HELPSUBTABLE 5,\n", 1, "the statement goes on past the end of the script"},
      {"DIALOG 1, \"x\", 0, 0, 1, 1, 0\nBEGIN\nCONTROL 1, 0x10000, \"\", 0, 0, 1, 1, 0", 3,
       "the class is not a predefined class number"},
      {"DIALOG 1, \"x\", 0, 0, 1, 1, 0\nBEGIN\nCONTROL 1, \"\", \"\", 0, 0, 1, 1, 0", 3,
       "the class name is empty"},
      {"DIALOG 1, \"abc", 1, "a text has no closing quote"},
      {"DIALOG 1, \"a\\tb\", 0, 0, 1, 1, 0", 1, "unknown escape \\t"},
      {"DIALOG 1, \"\xff\", 0, 0, 1, 1, 0", 1, "a text is not valid UTF-8"},
      {"DIALOG 12ab, \"x\", 0, 0, 1, 1, 0", 1, "bad number 12ab"},
      {"DIALOG 99999999999999999999, \"x\", 0, 0, 1, 1, 0", 1,
       "number 99999999999999999999 is too large"},
      {"DIALOG 1, \"x\", 0, 0, 1, 1, 0 ; 1", 1, "unexpected character ';'"},
      {"PRESPARAM 1, 0", 1, "PRESPARAM outside a DIALOG"},
      {"INCLUDE \"missing.h\"", 1, "cannot find the header \"missing.h\""},
      {"// nothing\nINCLUDE \"ids.h\"\nINCLUDE \"clash.h\"", 3,
       "clash.h: STYLE_A is defined again with another value"},
      {"DIALOG -9223372036854775808, \"x\", 0, 0, 1, 1, 0", 1,
       "the dialog id -9223372036854775808 is outside 1 to 65535"},
      {"INCLUDE \"low.h\"\nDIALOG LOWEST, \"x\", 0, 0, 1, 1, 0", 2,
       "the dialog id -9223372036854775808 is outside 1 to 65535"},
      {"INCLUDE \"lower.h\"", 1, "lower.h: LOWER is too large a number"},
  };
  // These headers must exist before the loop, because Compile writes just ids.h and the script.
  // clash.h gives STYLE_A 0x11 against the 0x10 of ids.h.
  dir_.Write("clash.h", "inline constexpr ULONG STYLE_A = 0x11;\n");
  dir_.Write("low.h", "#define LOWEST -9223372036854775808\n");
  dir_.Write("lower.h", "#define LOWER -9223372036854775809\n");
  for (const auto& c : cases) {
    // The path is joined before the rest is appended, which gives, for the second row, the scratch
    // directory's test.rc followed by ":3: DIALOG takes 7 arguments".
    const std::string expected =
        dir_ / "test.rc" + ":" + std::to_string(c.line) + ": " + std::string(c.reason);
    const std::string error = ErrorOf(c.script);
    // Comparing only the start lets a row leave off the tail of a long message. A script that
    // wrongly compiles yields an empty error, which cannot match.
    EXPECT_EQ(error.substr(0, expected.size()), expected) << c.script;
  }
}

TEST(HeaderConstants, ReadsEveryFormWhateverTheLengthOfItsComments) {
  // Longer than any stack would hold one frame per character for.
  const std::string longText(200 * 1024, 'x');
  // An empty reason marks a header that must be read successfully, and constants is then the
  // complete expected result. Values are signed 64-bit, so -0x10uL gives -16 and
  // 0xFFFFFFFFFFFFFFFF gives -1.
  struct Case {
    const char* what;
    std::string header;
    std::map<std::string, std::int64_t> constants;
    const char* reason;
  } cases[] = {
      {"a long block comment",
       "/*" + longText + "*/\n#define A 1\nconstexpr int B = 2;\n",
       {{"A", 1}, {"B", 2}},
       ""},
      {"a long line comment", "// " + longText + "\n#define A 1\n", {{"A", 1}}, ""},
      {"a comment that never ends hides the rest",
       "#define A 1\n/* " + longText + "\n#define B 2",
       {{"A", 1}},
       ""},
      {"blanks of every kind and suffixes",
       "inline\tconstexpr std::uint32_t\n  A\t=\n -0x10uL ;\n#  define\tB 7UL \t\n"
       "X = WinClassFromNumber ( 0xFFFF0003 ) ;",
       {{"A", -16}, {"B", 7}, {"X", 0xFFFF0003}},
       ""},
      {"octal, as in C++", "constexpr ULONG O = 010;", {{"O", 8}}, ""},
      {"the lowest 64-bit number", "#define LOW -9223372036854775808", {{"LOW", INT64_MIN}}, ""},
      {"all bits set", "#define ALL 0xFFFFFFFFFFFFFFFF", {{"ALL", -1}}, ""},
      {"forms that are not read",
       "constexpr A = 1;\nconstexpr ULONG a::b = 2;\n#define F(x) 3\n#define G 4 + 1\n"
       "constexpr ULONG H = 5, I = 6;\nY == WinClassFromNumber(7);\nnotconstexpr ULONG J = 8;",
       {},
       ""},
      {"below the lowest", "#define LOWER -9223372036854775809", {}, "LOWER is too large a number"},
      {"beyond 64 bits",
       "constexpr ULLONG BIG = 0x10000000000000000;",
       {},
       "BIG is too large a number"},
      {"no octal digit", "#define E 08", {}, "E is not a number: 08"},
  };
  for (const Case& c : cases) {
    rc::Constants constants;
    std::string reason;
    EXPECT_EQ(rc::ReadHeaderConstants(c.header, &constants, &reason), *c.reason == '\0') << c.what;
    EXPECT_EQ(reason, c.reason) << c.what;
    // After a refused header the constants are left unchecked; the test demands nothing of them.
    if (*c.reason == '\0') {
      // The whole map is compared, so a constant taken from a form that should be skipped fails
      // the test as surely as a missing one.
      EXPECT_EQ(constants, (rc::Constants(c.constants.begin(), c.constants.end()))) << c.what;
    }
  }
}

// Runs the compiler through the shell and returns its exit status as text, or "killed" when there
// is no normal exit. Standard output and standard error both land in stderrText, which is appended
// to, so callers clear it between runs. The shell splits the arguments at blanks.
std::string RunCompiler(const std::string& arguments, std::string* stderrText) {
  const std::string command = std::string(LUMARIS_RC) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[512];
  while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe)) *stderrText += buffer;
  // The pipe has been read to its end by now, so pclose does not wait for a child stuck on a full
  // pipe. If popen failed, the -1 does not count as a normal exit and the result is "killed".
  const int status = pipe != nullptr ? pclose(pipe) : -1;
  return WIFEXITED(status) ? std::to_string(WEXITSTATUS(status)) : "killed";
}

TEST_F(RcTest, TheProgramStopsTheBuildOnAMistakeAndWritesNothing) {
  const std::string good = dir_.Write("good.rc", "HELPSUBTABLE 3\nBEGIN\nHELPSUBITEM 1, 2\nEND\n");
  const std::string bad = dir_.Write("bad.rc", "HELPSUBTABLE 3\nBEGIN\nHELPSUBITEM 1\nEND\n");
  std::string output;
  EXPECT_EQ(RunCompiler(bad + " -o " + (dir_ / "bad.cpp"), &output), "1");
  // The whole output is compared, so one mistake must print exactly one line, with the path as it
  // was given on the command line.
  EXPECT_EQ(output, bad + ":3: HELPSUBITEM takes 2 arguments (window, panel), not 1\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "bad.cpp"));

  output.clear();
  EXPECT_EQ(
      RunCompiler(good + " -o " + (dir_ / "good.cpp") + " --depfile " + (dir_ / "good.d"), &output),
      "0")
      << output;
  const std::string source = ReadWhole(dir_ / "good.cpp");
  EXPECT_NE(source.find("const MODULERESOURCE ModuleResources[]"), std::string::npos);
  // The second number is the id from HELPSUBTABLE 3.
  EXPECT_NE(source.find("{19, 3, kResource0, sizeof kResource0}"), std::string::npos);
  // The script is the sole prerequisite because good.rc includes no header.
  EXPECT_EQ(ReadWhole(dir_ / "good.d"), (dir_ / "good.cpp") + ": " + good + "\n");

  output.clear();
  // Wrong usage exits with 2, which keeps it apart from the 1 of a mistake in a script.
  EXPECT_EQ(RunCompiler(good, &output), "2");  // no output named
  EXPECT_NE(output.find("usage:"), std::string::npos);
}

}  // namespace
