/*
 * Compiles a resource script in one pass and stops at the first mistake by throwing ScriptError.
 * Lines are cut into tokens, continued lines are joined into one statement, and the statement's
 * keyword picks its handler. INCLUDE fills the table of names that later values look up, so a
 * header has to come before its names are used. A heading such as DIALOG opens a block, the
 * statements within it gather items in members, and END encodes them into the result. The handlers
 * share that block state and line_, which must be set before anything that can fail.
 */
#include "script.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "encode.h"
#include "header_constants.h"
#include "kernel/byte_writer.h"
#include "kernel/doscalls.h"
#include "kernel/utf8.h"
#include "pm/win.h"

namespace rc {
namespace {

// Minus is a token of its own rather than part of a number, so a sign can also stand before a
// name.
enum class TokenKind { Word, Number, String, Comma, Pipe, Minus };

struct Token {
  TokenKind kind;
  std::string text;  // the word, or the string's value
  // Set for Number tokens only; their text keeps the spelling for error messages.
  std::uint64_t number = 0;
};

using Arg = std::vector<Token>;

// An empty file counts as read: inserting no characters sets the fail bit of `buffer`, not of
// `in`, and the text comes out empty.
bool ReadFile(const std::filesystem::path& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  *text = buffer.str();
  return !in.bad();
}

class Compiler {
 public:
  Compiler(std::string path, std::vector<std::string> includeDirs)
      : file_(std::move(path)), includeDirs_(std::move(includeDirs)) {}

  // Can be called once per Compiler, since it moves the result out and leaves the names, ids and
  // block state filled.
  CompiledScript Run() {
    std::string text;
    if (!ReadFile(file_, &text)) throw ScriptError(file_ + ": cannot read the script");
    result_.files.push_back(file_);
    std::istringstream lines(text);
    std::string line;
    std::vector<Token> statement;
    int physicalLine = 0, firstLine = 0;
    while (std::getline(lines, line)) {
      // While a line is being tokenized, line_ is that physical line, so a bad character in a
      // continued statement is reported where it stands.
      line_ = ++physicalLine;
      const std::vector<Token> tokens = Tokenize(line);
      // Blank and comment-only lines are skipped before the continuation test, so they may stand
      // in the middle of a continued statement without ending it.
      if (tokens.empty()) continue;
      if (statement.empty()) firstLine = physicalLine;
      statement.insert(statement.end(), tokens.begin(), tokens.end());
      // A line that ends in ',' or '|' goes on in the next one.
      if (tokens.back().kind == TokenKind::Comma || tokens.back().kind == TokenKind::Pipe) continue;
      line_ = firstLine;
      Statement(statement);
      statement.clear();
    }
    // Tokens are left over only when the last line that had any ended in ',' or '|'.
    if (!statement.empty()) {
      line_ = firstLine;
      Error("the statement goes on past the end of the script");
    }
    if (block_ != Block::None) {
      line_ = blockLine_;
      Error(blockName_ + " has no END");
    }
    // Checked after the last line because a HELPTABLE may come before the HELPSUBTABLE it refers
    // to. The uses are in script order, so the earliest dangling one is reported.
    for (const auto& [line, subtable] : subtableUses_) {
      if (ids_.count({RT_HELPSUBTABLE, subtable}) == 0) {
        line_ = line;
        Error("there is no HELPSUBTABLE " + std::to_string(subtable));
      }
    }
    return std::move(result_);
  }

 private:
  enum class Block { None, Dialog, HelpTable, HelpSubtable };

  [[noreturn]] void Error(const std::string& reason) const {
    throw ScriptError(file_ + ":" + std::to_string(line_) + ": " + reason);
  }

  // Cuts one physical line into tokens; a line with nothing but blanks or a comment gives none. A
  // "//" inside quotes starts no comment, because QuotedText consumes the whole text before the
  // loop looks again.
  std::vector<Token> Tokenize(const std::string& line) const {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
      const char c = line[i];
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
      } else if (line.compare(i, 2, "//") == 0) {
        break;
      } else if (c == ',' || c == '|' || c == '-') {
        tokens.push_back({c == ','   ? TokenKind::Comma
                          : c == '|' ? TokenKind::Pipe
                                     : TokenKind::Minus,
                          std::string(1, c)});
        ++i;
      } else if (c == '"') {
        tokens.push_back({TokenKind::String, QuotedText(line, &i)});
      } else if (std::isdigit(static_cast<unsigned char>(c))) {
        tokens.push_back(NumberToken(line, &i));
      } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
        const std::size_t start = i;
        while (i < line.size() &&
               (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_')) {
          ++i;
        }
        tokens.push_back({TokenKind::Word, line.substr(start, i - start)});
      } else {
        Error(std::string("unexpected character '") + c + "'");
      }
    }
    return tokens;
  }

  // Expects *i on the opening quote and leaves it just past the closing one. A text cannot run
  // over the end of its line.
  std::string QuotedText(const std::string& line, std::size_t* i) const {
    std::string text;
    for (++*i; *i < line.size() && line[*i] != '"'; ++*i) {
      if (line[*i] != '\\') {
        text += line[*i];
        continue;
      }
      // A backslash as the last character leaves *i at the end of the line, so the check after the
      // loop reports the missing quote.
      if (++*i == line.size()) break;
      switch (line[*i]) {
        case '"':
          text += '"';
          break;
        case '\\':
          text += '\\';
          break;
        case 'n':
          text += '\n';
          break;
        default:
          Error(std::string("unknown escape \\") + line[*i]);
      }
    }
    if (*i == line.size()) Error("a text has no closing quote");
    ++*i;
    // NUL is well-formed UTF-8, so it needs a test of its own.
    if (text.find('\0') != std::string::npos || !pmhost::IsValidUtf8(text)) {
      Error("a text is not valid UTF-8");
    }
    return text;
  }

  // Takes the whole run of letters and digits first, so "12ab" is one bad number and not 12
  // followed by a name. Suffixes such as "12u" are refused for the same reason. A leading 0 does
  // not mean octal here: 010 is 10 in a script, while the header reader takes it as 8.
  Token NumberToken(const std::string& line, std::size_t* i) const {
    const bool hex = line.compare(*i, 2, "0x") == 0 || line.compare(*i, 2, "0X") == 0;
    const std::size_t start = *i + (hex ? 2 : 0);
    std::size_t end = start;
    while (end < line.size() && std::isalnum(static_cast<unsigned char>(line[end]))) ++end;
    Token token{TokenKind::Number, line.substr(*i, end - *i)};
    const auto [stop, error] =
        std::from_chars(line.data() + start, line.data() + end, token.number, hex ? 16 : 10);
    if (error == std::errc::result_out_of_range) Error("number " + token.text + " is too large");
    if (error != std::errc() || stop != line.data() + end || start == end) {
      Error("bad number " + token.text);
    }
    *i = end;
    return token;
  }

  // The comma-separated arguments after the keyword, exactly `names.size()` of them.
  std::vector<Arg> Args(const std::vector<Token>& tokens,
                        const std::vector<const char*>& names) const {
    // Starts with one empty argument and adds another at each comma, so "HELPITEM 1,,3" gives
    // three, the middle one empty and reported below as missing.
    std::vector<Arg> args(1);
    for (std::size_t i = 1; i < tokens.size(); ++i) {
      if (tokens[i].kind == TokenKind::Comma) {
        args.emplace_back();
      } else {
        args.back().push_back(tokens[i]);
      }
    }
    // A keyword alone has no arguments, not one empty argument; BEGIN and END rely on this to pass
    // with an empty list of names.
    if (tokens.size() == 1) args.clear();
    if (args.size() != names.size()) {
      std::string list;
      for (const char* name : names) list += (list.empty() ? "" : ", ") + std::string(name);
      Error(tokens[0].text + " takes " + std::to_string(names.size()) + " argument" +
            (names.size() == 1 ? "" : "s") + " (" + list + "), not " + std::to_string(args.size()));
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (args[i].empty()) Error(std::string("missing ") + names[i]);
    }
    return args;
  }

  // Numbers and names joined by '|', each with an optional leading '-'.
  std::int64_t Value(const Arg& arg, const char* what) const {
    // Terms are combined in 64 unsigned bits, where negation wraps: -2 becomes 0xFFFFFFFFFFFFFFFE,
    // and "1 | -2" has all bits set, which is -1 once converted to signed. A literal above 2^63 -
    // 1 likewise comes out negative.
    std::uint64_t value = 0;
    std::size_t i = 0;
    while (true) {
      const bool negative = i < arg.size() && arg[i].kind == TokenKind::Minus;
      if (negative) ++i;
      // Reached after a '-' or '|' with nothing behind it, as in "4 |" before a comma.
      if (i >= arg.size()) Error(std::string("missing a number in ") + what);
      std::uint64_t term = 0;
      if (arg[i].kind == TokenKind::Number) {
        term = arg[i].number;
      } else if (arg[i].kind == TokenKind::Word) {
        const auto known = constants_.find(arg[i].text);
        if (known == constants_.end()) Error("unknown name " + arg[i].text);
        term = static_cast<std::uint64_t>(known->second);
      } else {
        Error(std::string(what) + " must be a number or a name, not " + arg[i].text);
      }
      // The sign belongs to this one term, not to the terms after it.
      value |= negative ? 0 - term : term;
      if (++i == arg.size()) break;
      if (arg[i].kind != TokenKind::Pipe) Error(std::string("expected '|' or ',' in ") + what);
      ++i;
    }
    return static_cast<std::int64_t>(value);
  }

  // Both bounds are included. The comparison is made on the 64-bit value, so the callers' casts to
  // narrower types come after the check and cannot hide an overflow.
  std::int64_t Ranged(const Arg& arg, const char* what, std::int64_t min, std::int64_t max) const {
    const std::int64_t value = Value(arg, what);
    if (value < min || value > max) {
      Error(std::string(what) + " " + std::to_string(value) + " is outside " + std::to_string(min) +
            " to " + std::to_string(max));
    }
    return value;
  }

  // Zero is refused. The upper bound lets the help tables store an id as USHORT without loss.
  ULONG Id(const Arg& arg, const char* what) const {
    return static_cast<ULONG>(Ranged(arg, what, 1, 0xFFFF));
  }
  // Covers the signed and the unsigned 32-bit range, so both -1 and 0xFFFFFFFF are accepted.
  ULONG Long(const Arg& arg, const char* what) const {
    return static_cast<ULONG>(Ranged(arg, what, INT32_MIN, UINT32_MAX));
  }
  // The lower bound is the caller's: positions may be negative, sizes start at 0.
  SHORT Short(const Arg& arg, const char* what, std::int64_t min) const {
    return static_cast<SHORT>(Ranged(arg, what, min, INT16_MAX));
  }

  // Takes exactly one string token; two texts side by side are not joined.
  std::string Text(const Arg& arg, const char* what) const {
    if (arg.size() != 1 || arg[0].kind != TokenKind::String) {
      Error(std::string(what) + " must be a text in quotes");
    }
    return arg[0].text;
  }

  // Lets a handler choose between a text and a number. A mixture such as a text joined to a number
  // by '|' answers false and then fails in Value.
  bool IsText(const Arg& arg) const { return arg.size() == 1 && arg[0].kind == TokenKind::String; }

  // Expects at least one token, which Run ensures. Keywords are matched in upper case only.
  void Statement(const std::vector<Token>& tokens) {
    if (tokens[0].kind != TokenKind::Word) Error("a statement starts with a keyword");
    const std::string& keyword = tokens[0].text;
    if (keyword == "INCLUDE") return Include(tokens);
    if (keyword == "DIALOG") return StartBlock(tokens, Block::Dialog, RT_DIALOG);
    if (keyword == "HELPTABLE") return StartBlock(tokens, Block::HelpTable, RT_HELPTABLE);
    if (keyword == "HELPSUBTABLE") return StartBlock(tokens, Block::HelpSubtable, RT_HELPSUBTABLE);
    if (keyword == "BEGIN") return Begin(tokens);
    if (keyword == "END") return End(tokens);
    if (keyword == "CONTROL") return Control(tokens);
    if (keyword == "PRESPARAM") return PresParam(tokens);
    if (keyword == "HELPITEM") return HelpItem(tokens);
    if (keyword == "HELPSUBITEM") return HelpSubitem(tokens);
    Error("unknown statement " + keyword);
  }

  // Looks beside the script first, then in the -I folders in their given order, and stops at the
  // first file it can read. Including a header twice is accepted, since a name may come again with
  // the same value.
  void Include(const std::vector<Token>& tokens) {
    if (block_ != Block::None) Error("INCLUDE inside " + blockName_);
    const std::string name = Text(Args(tokens, {"header"})[0], "the header");
    std::vector<std::filesystem::path> candidates{std::filesystem::path(file_).parent_path() /
                                                  name};
    for (const std::string& dir : includeDirs_)
      candidates.push_back(std::filesystem::path(dir) / name);
    for (const std::filesystem::path& candidate : candidates) {
      std::string text;
      // The regular-file test comes first because on some systems a folder can be opened as a
      // stream.
      if (!std::filesystem::is_regular_file(candidate) || !ReadFile(candidate, &text)) continue;
      std::string reason;
      if (!ReadHeaderConstants(text, &constants_, &reason)) Error(name + ": " + reason);
      // The path that was found, not the name in the script, goes into the list from which the
      // dependency rule is written.
      result_.files.push_back(candidate.string());
      return;
    }
    Error("cannot find the header \"" + name + "\"");
  }

  // Handles the heading only; items are accepted after BEGIN. What an earlier block gathered is
  // cleared here, not at END.
  void StartBlock(const std::vector<Token>& tokens, Block block, ULONG type) {
    if (block_ != Block::None) Error(tokens[0].text + " inside " + blockName_);
    ULONG id = 0;
    if (block == Block::Dialog) {
      const std::vector<Arg> args = Args(tokens, {"id", "text", "x", "y", "cx", "cy", "style"});
      id = Id(args[0], "the dialog id");
      dialog_ = {};
      // args[0] is the id, so the item fields start at index 1. Class number 0 is a placeholder
      // until the next statement sets the frame's class.
      dialog_.frame = Item(args, 1, 0, id);
      dialog_.frame.classNumber = ClassNumber(WC_FRAME);
    } else {
      id = Id(Args(tokens, {"id"})[0], "the table id");
      helpTable_.clear();
      helpSubtable_.clear();
    }
    // Ids are unique per type: DIALOG 5 and HELPTABLE 5 can stand together, a second DIALOG 5
    // cannot.
    if (!ids_.insert({type, id}).second)
      Error(tokens[0].text + " " + std::to_string(id) + " is defined already");
    block_ = block;
    blockType_ = type;
    blockId_ = id;
    // Kept so that a block still open at the end of the script is reported at its heading.
    blockLine_ = line_;
    blockName_ = tokens[0].text + " " + std::to_string(id);
    open_ = false;
  }

  // A predefined class is a number carried in a pointer, not the address of a name. The low 16
  // bits are that number: 0xFFFF0001 gives 1.
  static ULONG ClassNumber(const char* predefined) {
    return static_cast<ULONG>(reinterpret_cast<std::uintptr_t>(predefined) & 0xFFFF);
  }

  // The text, position, size and style from args[first...], as a DIALOG or CONTROL has them.
  pmhost::DialogItemTemplate Item(const std::vector<Arg>& args, std::size_t first,
                                  ULONG classNumber, ULONG id) const {
    pmhost::DialogItemTemplate item;
    item.classNumber = classNumber;
    item.id = id;
    item.text = Text(args[first], "the text");
    item.x = Short(args[first + 1], "x", INT16_MIN);
    item.y = Short(args[first + 2], "y", INT16_MIN);
    item.cx = Short(args[first + 3], "cx", 0);
    item.cy = Short(args[first + 4], "cy", 0);
    item.style = Long(args[first + 5], "the style");
    return item;
  }

  // The empty list of names makes Args refuse anything after the keyword. A second BEGIN in the
  // same block fails because open_ is already set.
  void Begin(const std::vector<Token>& tokens) {
    Args(tokens, {});
    if (block_ == Block::None || open_) Error("BEGIN without a DIALOG, HELPTABLE or HELPSUBTABLE");
    open_ = true;
  }

  // Encodes here because the items are complete only now. Resources therefore come out in script
  // order, and a block without items still produces one.
  void End(const std::vector<Token>& tokens) {
    Args(tokens, {});
    if (!open_) Error("END without BEGIN");
    CompiledResource resource{blockType_, blockId_, {}};
    switch (block_) {
      case Block::Dialog:
        resource.bytes = EncodeDialog(dialog_);
        break;
      case Block::HelpTable:
        resource.bytes = EncodeHelpTable(helpTable_);
        break;
      case Block::HelpSubtable:
        resource.bytes = EncodeHelpSubtable(helpSubtable_);
        break;
      // Not reached: open_ is true only while a block is open. The case completes the switch.
      case Block::None:
        break;
    }
    result_.resources.push_back(std::move(resource));
    block_ = Block::None;
    open_ = false;
  }

  // The block must also have had its BEGIN, so an item between the heading and BEGIN is an error.
  void InBlock(const std::vector<Token>& tokens, Block block, const char* owner) const {
    if (block_ != block || !open_) {
      Error(tokens[0].text + " outside a " + owner + " block");
    }
  }

  void Control(const std::vector<Token>& tokens) {
    InBlock(tokens, Block::Dialog, "DIALOG");
    const std::vector<Arg> args =
        Args(tokens, {"id", "class", "text", "x", "y", "cx", "cy", "style"});
    // Wider than the ids of resources: 0 and negative values such as -1 are accepted.
    const ULONG id = Long(args[0], "the control id");
    ULONG classNumber = 0;
    std::string className;
    if (IsText(args[1])) {
      className = args[1][0].text;
      // A class given by name keeps class number 0, so an empty name would leave the control with
      // no class at all.
      if (className.empty()) Error("the class name is empty");
    } else {
      const std::int64_t value = Ranged(args[1], "the class", 1, UINT32_MAX);
      // Two spellings pass: the bare number 1 to 0xFFFF, and the same with the high word all ones,
      // so 3 and 0xFFFF0003 both give 3. 0xFFFF0000 is refused because its low word would be 0.
      if (value > 0xFFFF && value < 0xFFFF0001) Error("the class is not a predefined class number");
      classNumber = static_cast<ULONG>(value & 0xFFFF);
    }
    // The class fields take up args[1], so text, position, size and style start at index 2.
    dialog_.items.push_back(Item(args, 2, classNumber, id));
    dialog_.items.back().className = className;
  }

  // Does not ask for BEGIN, unlike the item statements, so a parameter of the frame can stand
  // right after the DIALOG heading.
  void PresParam(const std::vector<Token>& tokens) {
    if (block_ != Block::Dialog) Error("PRESPARAM outside a DIALOG");
    const std::vector<Arg> args = Args(tokens, {"parameter id", "value"});
    pmhost::DialogPresParam param;
    param.id = Long(args[0], "the parameter id");
    if (IsText(args[1])) {
      const std::string& text = args[1][0].text;
      param.value.assign(text.begin(), text.end());
      // The ending NUL is part of the stored value: "Ab" takes three bytes, 65, 98 and 0.
      param.value.push_back(0);
    } else {
      pmhost::ByteWriter(&param.value).Put(Long(args[1], "the value"));
    }
    // Belongs to the latest CONTROL, or to the frame as long as the dialog has none, whether or
    // not BEGIN has come.
    pmhost::DialogItemTemplate& item = dialog_.items.empty() ? dialog_.frame : dialog_.items.back();
    item.presParams.push_back(std::move(param));
  }

  void HelpItem(const std::vector<Token>& tokens) {
    InBlock(tokens, Block::HelpTable, "HELPTABLE");
    const std::vector<Arg> args = Args(tokens, {"window", "subtable", "extended panel"});
    const ULONG subtable = Id(args[1], "the subtable id");
    // Only noted here with its line; Run looks the subtable up once the whole script is read.
    subtableUses_.emplace_back(line_, subtable);
    // The ranges checked in this statement end at 0xFFFF, so the casts lose nothing. The extended
    // panel may be 0, the window and subtable ids may not.
    helpTable_.push_back({static_cast<USHORT>(Id(args[0], "the window id")),
                          static_cast<USHORT>(subtable),
                          static_cast<USHORT>(Ranged(args[2], "the extended panel", 0, 0xFFFF))});
  }

  // Repeated window ids are not checked; each statement adds an item, in script order.
  void HelpSubitem(const std::vector<Token>& tokens) {
    InBlock(tokens, Block::HelpSubtable, "HELPSUBTABLE");
    const std::vector<Arg> args = Args(tokens, {"window", "panel"});
    helpSubtable_.push_back({static_cast<USHORT>(Id(args[0], "the window id")),
                             static_cast<USHORT>(Ranged(args[1], "the panel", 0, 0xFFFF))});
  }

  // The path as given: it opens error messages and its folder is the first place searched for
  // headers.
  const std::string file_;
  const std::vector<std::string> includeDirs_;
  // The line that Error names; Run moves it between the physical line and the statement's first
  // line.
  int line_ = 0;
  Constants constants_;
  CompiledScript result_;
  std::set<std::pair<ULONG, ULONG>> ids_;            // (type, id) of every resource
  std::vector<std::pair<int, ULONG>> subtableUses_;  // (line, subtable) of every HELPITEM

  // None outside blocks. It is set by a heading and reset by END, and blocks do not nest.
  Block block_ = Block::None;
  bool open_ = false;  // BEGIN seen
  ULONG blockType_ = 0;
  ULONG blockId_ = 0;
  int blockLine_ = 0;
  std::string blockName_;
  // Only the member that matches block_ is in use; the others may still hold an earlier block's
  // items.
  pmhost::DialogTemplate dialog_;
  std::vector<pmhost::HelpTableEntry> helpTable_;
  std::vector<pmhost::HelpSubtableItem> helpSubtable_;
};

}  // namespace

// Each call gets its own Compiler, so names and ids do not carry over from one script to the next.
CompiledScript CompileScript(const std::string& path, const std::vector<std::string>& includeDirs) {
  return Compiler(path, includeDirs).Run();
}

}  // namespace rc
