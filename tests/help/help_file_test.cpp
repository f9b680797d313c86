// The help file parser: what a good file gives, and each damaged file's file:line reason.
#include "help/help_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using pmhost::help::HelpBlock;
using pmhost::help::HelpDocument;
using pmhost::help::HelpSpan;
using pmhost::help::ParseHelpText;
using Kind = HelpSpan::Kind;

namespace {

// Parses a text that has to be good. EXPECT_TRUE reports a refusal with the parser's own reason
// but does not stop the test, so a caller checks the number of panels before it indexes them.
HelpDocument Parse(const std::string& text) {
  HelpDocument document;
  std::string error;
  EXPECT_TRUE(ParseHelpText(text, "t.help", &document, &error)) << error;
  return document;
}

TEST(HelpFile, PanelsParagraphsListsEmphasisAndLinks) {
  // The sample mixes a CRLF line end with plain ones and puts a comment line ahead of ":helpfile
  // 1"; neither may count as text or as damage.
  HelpDocument d = Parse(
      "# comment\r\n"
      ":helpfile 1\n"
      ":panel 1000   The  whole\n"
      "First line with {em two words},\n"
      "   and a {link 1100 link} across   lines.\n"
      "\n"
      "- item one\n"
      "  goes on\n"
      "- item {em two}{{x}}\n"
      ":panel 1100 Second\n"
      "Back to {link 1000 the first {{one}}}.\n");
  ASSERT_EQ(d.panels.size(), 2u);
  EXPECT_EQ(d.panels[0].number, 1000);
  // Spaces before the heading are dropped and runs inside it shrink to one: "  The  whole" becomes
  // "The whole".
  EXPECT_EQ(d.panels[0].heading, "The whole");
  ASSERT_EQ(d.panels[0].blocks.size(), 3u);
  // A line break inside a paragraph counts as one space, so "," at the end of one line and "   and
  // a" on the next join as ", and a ". Only a link span carries a panel number; the others hold 0.
  EXPECT_EQ(d.panels[0].blocks[0], (HelpBlock{HelpBlock::Kind::kParagraph,
                                              {{Kind::kText, "First line with ", 0},
                                               {Kind::kEmphasis, "two words", 0},
                                               {Kind::kText, ", and a ", 0},
                                               {Kind::kLink, "link", 1100},
                                               {Kind::kText, " across lines.", 0}}}));
  EXPECT_EQ(d.panels[0].blocks[1],
            (HelpBlock{HelpBlock::Kind::kListItem, {{Kind::kText, "item one goes on", 0}}}));
  // Doubled braces stand for one brace each, and no space is added after the emphasis, so "{em
  // two}{{x}}" ends in the separate text span "{x}".
  EXPECT_EQ(
      d.panels[0].blocks[2],
      (HelpBlock{
          HelpBlock::Kind::kListItem,
          {{Kind::kText, "item ", 0}, {Kind::kEmphasis, "two", 0}, {Kind::kText, "{x}", 0}}}));
  // Of the three closing braces in "{{one}}}", the first two make a literal brace and the third
  // closes the link.
  EXPECT_EQ(d.panels[1].blocks[0].spans[1], (HelpSpan{Kind::kLink, "the first {one}", 1000}));
  // Find returns a pointer into the document's own panels, so it is good only while the document
  // stands unchanged.
  EXPECT_EQ(d.Find(1100), &d.panels[1]);
  EXPECT_EQ(d.Find(1200), nullptr);
}

TEST(HelpFile, DamagedFilesAreRefusedWithFileLineAndReason) {
  const std::string head = ":helpfile 1\n:panel 1 P\n";
  // The line reported is that of the fault's origin: a panel without text is named at its own
  // :panel line, not at the line where the next one begins.
  const struct {
    // A std::string, because one case holds a zero byte that a plain C string would end at; its
    // length of 4 is given by hand.
    std::string text;
    std::string error;
  } cases[] = {
      {"", "t.help:1: the file must begin with \":helpfile 1\""},
      {"# only a comment\n", "t.help:1: the file must begin with \":helpfile 1\""},
      {":panel 1 P\ntext\n", "t.help:1: the file must begin with \":helpfile 1\""},
      {":helpfile 2\n", "t.help:1: the file must begin with \":helpfile 1\""},
      {":helpfile 1\n", "t.help:1: the file has no panels"},
      {":helpfile 1\n:helpfile 1\n", "t.help:2: a second :helpfile line"},
      {":helpfile 1\nloose text\n", "t.help:2: text before the first :panel"},
      {":helpfile 1\n:title x\n", "t.help:2: unknown tag :title"},
      {":helpfile 1\n:panel\n", "t.help:2: :panel needs a panel number from 1 to 65535"},
      {":helpfile 1\n:panel 0 P\n", "t.help:2: :panel needs a panel number from 1 to 65535"},
      {":helpfile 1\n:panel 65536 P\n", "t.help:2: :panel needs a panel number from 1 to 65535"},
      {":helpfile 1\n:panel 12a P\n", "t.help:2: :panel needs a panel number from 1 to 65535"},
      {":helpfile 1\n:panel -1 P\n", "t.help:2: :panel needs a panel number from 1 to 65535"},
      {":helpfile 1\n:panel 7\n", "t.help:2: panel 7 has no heading"},
      {":helpfile 1\n:panel 7 {em x}\n", "t.help:2: a heading holds no tags or braces"},
      {":helpfile 1\n:panel 7 P\n\n:panel 8 Q\ntext\n", "t.help:2: panel 7 has no text"},
      {":helpfile 1\n:panel 7 P\n# c\n", "t.help:2: panel 7 has no text"},
      {head + "x\n:panel 1 Again\n", "t.help:4: panel 1 is defined twice"},
      {head + "a } b\n", "t.help:3: a } outside a tag (write }} for a brace)"},
      {head + "a {em b\n", "t.help:3: a { tag is not closed on its line"},
      {head + "a {em\n", "t.help:3: a { tag is not closed on its line"},
      {head + "a {bold b}\n", "t.help:3: unknown inline tag {bold"},
      {head + "a {em b {em c}}\n", "t.help:3: tags do not nest"},
      {head + "a {em  }\n", "t.help:3: {em without text"},
      {head + "a {link x b}\n", "t.help:3: {link needs a panel number from 1 to 65535"},
      {head + "a {link}\n", "t.help:3: {link needs a panel number from 1 to 65535"},
      {head + "a {link 1}\n", "t.help:3: {link without text"},
      {head + "ok\n\nsee {link 2 two}\n",
       "t.help:5: a link to panel 2, which the file does not have"},
      {head + "a\x01b\n", "t.help:3: not UTF-8 text, or a control character"},
      {head + std::string("a\0b\n", 4), "t.help:3: not UTF-8 text, or a control character"},
      {head + "caf\xC3\n", "t.help:3: not UTF-8 text, or a control character"},
      {head + "\xED\xA0\x80\n", "t.help:3: not UTF-8 text, or a control character"},
      {head + std::string(pmhost::help::kMaxHelpFileBytes, 'x'),
       "t.help:1: the file is larger than 1 MiB"},
  };
  for (const auto& c : cases) {
    HelpDocument document;
    // One panel is put in beforehand as a marker. A parser that cleared or filled the document
    // before it failed would change the count from 1.
    document.panels.push_back({});
    std::string error;
    EXPECT_FALSE(ParseHelpText(c.text, "t.help", &document, &error)) << c.text.substr(0, 80);
    EXPECT_EQ(error, c.error) << c.text.substr(0, 80);
    EXPECT_EQ(document.panels.size(), 1u) << "a refused file leaves the document alone";
  }
}

// Every truncation of a good file either parses or is refused with a reason; none reads
// beyond the text it was given (the sanitizers watch that).
TEST(HelpFile, EveryPrefixOfTheLibrarysHelpIsParsedOrRefused) {
  std::ifstream in(std::string(LUMARIS_SOURCE_DIR) + "/data/wplumars.help", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that cannot be opened gives an empty string rather than an error, so that is caught
  // here.
  ASSERT_FALSE(text.empty());
  HelpDocument whole;
  std::string error;
  ASSERT_TRUE(ParseHelpText(text, "wplumars.help", &whole, &error)) << error;
  for (std::uint16_t panel : {1000, 1100, 1200, 1300, 1310})
    EXPECT_NE(whole.Find(panel), nullptr) << panel;
  for (std::size_t length = 0; length < text.size(); length += 7) {
    // Each prefix is a string of its own that ends at the cut. A view into the whole text would
    // leave the rest of the file readable behind it.
    std::string prefix = text.substr(0, length);
    HelpDocument document;
    if (!ParseHelpText(prefix, "p", &document, &error)) {
      // rfind with position 0 tests only the start of the string, so the reason has to begin with
      // the file name given to the parser.
      EXPECT_EQ(error.rfind("p:", 0), 0u) << error;
    }
  }
}

}  // namespace
