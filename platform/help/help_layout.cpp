/*
 * Places a panel's heading and blocks on a page of a given width, as texts and bullets with
 * coordinates; nothing is drawn here. Flow cuts each block into words, breaks them into lines with
 * widths from the caller's measure function, and merges neighbours of one style into a single
 * text. The height y_ runs down the page through these calls, so blocks must be fed in reading
 * order and End called last.
 */
#include "help/help_layout.h"

#include <algorithm>

namespace pmhost::help {
namespace {

struct Piece {
  std::string_view text;
  HelpFont font;
  std::uint16_t link;
  LONG width = 0;
};

// A word is what stands between spaces; it may join pieces of different spans ("{em MEM}," is
// one word in two fonts).
using Word = std::vector<Piece>;

// The word being built stays in current between calls, so spans "MEM" and ", now" give the words
// "MEM," and "now". The caller must push the last word itself. Pieces are views into text, which
// has to outlive them.
void SplitInto(std::string_view text, HelpFont font, std::uint16_t link, Word* current,
               std::vector<Word>* words) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      if (!current->empty()) words->push_back(std::move(*current));
      current->clear();
      ++i;
      continue;
    }
    std::size_t end = std::min(text.find(' ', i), text.size());
    current->push_back({text.substr(i, end - i), font, link});
    i = end;
  }
}

class Flow {
 public:
  Flow(LONG width, const MeasureText& measure, const LayoutMetrics& m, PageLayout* page)
      : width_(width), measure_(measure), m_(m), page_(page), y_(m.margin) {}

  void Heading(const std::string& heading) {
    std::vector<Word> words;
    Word current;
    SplitInto(heading, HelpFont::kHeading, 0, &current, &words);
    if (!current.empty()) words.push_back(std::move(current));
    Lines(words, m_.margin, m_.headingLine, m_.headingAscent, HelpFont::kHeading);
  }

  void Block(const HelpBlock& block) {
    std::vector<Word> words;
    Word current;
    for (const HelpSpan& span : block.spans) {
      HelpFont font = span.kind == HelpSpan::Kind::kEmphasis ? HelpFont::kBold : HelpFont::kBody;
      // 0 can mean no link because the parser refuses panel number 0.
      std::uint16_t link = span.kind == HelpSpan::Kind::kLink ? span.target : 0;
      SplitInto(span.text, font, link, &current, &words);
    }
    if (!current.empty()) words.push_back(std::move(current));
    LONG left = m_.margin;
    if (block.kind == HelpBlock::Kind::kListItem) {
      // Must be worked out before Lines moves y_ past the block. With bodyAscent 12, bodyLine 16
      // and bulletSize 5 the square starts at y_ + 12 - 8 - 2 + 1, 3 below the line's top.
      LONG squareTop = y_ + m_.bodyAscent - m_.bodyLine / 2 - m_.bulletSize / 2 + 1;
      page_->bullets.push_back({m_.margin + (m_.listIndent - m_.bulletSize) / 2 - 2, squareTop});
      left += m_.listIndent;
    }
    Lines(words, left, m_.bodyLine, m_.bodyAscent, HelpFont::kBody);
  }

  // Each Lines call leaves a paragraph gap below it; the last one is replaced by the bottom
  // margin.
  LONG End() { return y_ - m_.paragraphGap + m_.margin; }

 private:
  LONG Width(std::string_view text, HelpFont font) {
    return std::max<LONG>(0, measure_(text, font));
  }

  void Lines(std::vector<Word>& words, LONG left, LONG lineHeight, LONG ascent,
             HelpFont spaceFont) {
    const LONG right = std::max(left + 1, width_ - m_.margin);
    const LONG space = Width(" ", spaceFont);
    LONG x = left;
    for (Word& word : words) {
      LONG wordWidth = 0;
      for (Piece& piece : word) {
        piece.width = Width(piece.text, piece.font);
        wordWidth += piece.width;
      }
      // With left 10, right 100 and space 5, a word of 50 leaves x at 65, so a word of 40 would
      // end at 105 and wraps. The first word of a line never wraps, so one that is too wide runs
      // past the edge instead of leaving an empty line.
      if (x > left && x + wordWidth > right) {
        x = left;
        y_ += lineHeight;
      }
      bool wordStart = true;
      for (const Piece& piece : word) {
        Place(piece, x, wordStart, ascent, lineHeight);
        x += piece.width;
        wordStart = false;
      }
      x += space;
    }
    y_ += lineHeight + m_.paragraphGap;
  }

  // Words of one font and link that follow each other on a line become one text, drawn with
  // one call, so the journal and the screen show phrases rather than single words.
  void Place(const Piece& piece, LONG x, bool wordStart, LONG ascent, LONG lineHeight) {
    if (!page_->texts.empty()) {
      PlacedText& last = page_->texts.back();
      if (last.top == y_ && last.font == piece.font && last.link == piece.link) {
        if (wordStart) last.text += ' ';
        last.text.append(piece.text);
        // Measured from the run's start to the piece's end, so the space between words is
        // included.
        last.width = x + piece.width - last.x;
        return;
      }
    }
    page_->texts.push_back({std::string(piece.text), piece.font, piece.link, x, piece.width, y_,
                            y_ + ascent, y_ + lineHeight});
  }

  LONG width_;
  const MeasureText& measure_;
  const LayoutMetrics& m_;
  PageLayout* page_;
  LONG y_;
};

}  // namespace

PageLayout LayOutPanel(const std::string& heading, const std::vector<HelpBlock>& blocks, LONG width,
                       const MeasureText& measure, const LayoutMetrics& metrics) {
  PageLayout page;
  Flow flow(width, measure, metrics, &page);
  flow.Heading(heading);
  for (const HelpBlock& block : blocks) flow.Block(block);
  page.height = flow.End();
  return page;
}

}  // namespace pmhost::help
