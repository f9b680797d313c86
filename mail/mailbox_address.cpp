// Reading the mailbox field's text: IMAP addresses by hand (the form is small and fixed, and a
// URL library would accept forms the watcher cannot use), paths through the platform.
#include "mail/mailbox_address.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "kernel/doscalls.h"

namespace {

// Sorts the mailbox field's text into an IMAP address, a Maildir folder or a file. The scheme
// decides first: text with an IMAP scheme is parsed or refused, never tried as a path, and other
// text is settled by asking the file system for three subfolders. Parsing cuts views out of the
// caller's text, first scheme, authority and path, then user, host and port, and decodes the user
// and mailbox last of all, so that an escaped separator cannot split the text. Results are built
// in a local and moved out on success, so a failed call leaves the output as it was.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char t) {
           // Lowers the text's side alone, so `prefix` must be given in lower case.
           return std::tolower(static_cast<unsigned char>(t)) == p;
         });
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Percent-decoding; false for a broken escape or a control character, which no user or mailbox
// name holds and which would end a command line on the wire.
bool Decode(std::string_view text, std::string* out) {
  out->clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // Both digits must lie inside the text: "%40" passes (2 < 3) and gives 4 * 16 + 0 = 64, '@',
      // while "%4" is refused (2 >= 2).
      if (i + 2 >= text.size()) return false;
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return false;
      c = static_cast<char>(high * 16 + low);
      i += 2;
    }
    // Tested after decoding, so "%0A" is refused just as a raw line feed is.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    *out += c;
  }
  return true;
}

bool IsHostChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

}  // namespace

std::string ImapAddress::ServerUrl() const {
  const bool v6 = host.find(':') != std::string::npos;
  return std::string(Scheme()) + "://" + (v6 ? "[" + host + "]" : host) + ":" +
         std::to_string(port) + "/";
}

bool LooksLikeImapAddress(std::string_view text) {
  return StartsWithNoCase(text, "imap://") || StartsWithNoCase(text, "imaps://");
}

std::string TextWithoutPassword(std::string_view text) {
  if (!LooksLikeImapAddress(text)) return std::string(text);
  // A user name holds no ':', so a password starts at a ':' before the first '@'; it may hold
  // '@' itself, so it ends at the last one.
  const std::size_t start = text.find("://") + 3;
  const std::size_t firstAt = text.find('@', start);
  const std::size_t colon = text.find(':', start);
  if (firstAt == std::string_view::npos || colon > firstAt) return std::string(text);
  return std::string(text.substr(0, colon)) + std::string(text.substr(text.rfind('@')));
}

bool ParseImapAddress(std::string_view text, ImapAddress* address, std::string* error) {
  const std::string shown = Quoted(TextWithoutPassword(text));
  auto fail = [&](const char* why) {
    *error = "the mailbox " + shown + " is not an IMAP address: " + why;
    return false;
  };
  ImapAddress a;
  std::string_view rest;
  if (StartsWithNoCase(text, "imaps://")) {
    a.tls = ImapTls::Implicit;
    a.port = IMAPS_PORT;
    rest = text.substr(8);
  } else if (StartsWithNoCase(text, "imap://")) {
    a.tls = ImapTls::StartTls;
    a.port = IMAP_PORT;
    rest = text.substr(7);
  } else {
    return fail("it must start with imaps:// or imap://");
  }
  // Looks at the undecoded text, so a mailbox name can still hold these characters as %3F and %23.
  if (rest.find_first_of("?#") != std::string_view::npos) {
    return fail("it may not hold a query (?) or a fragment (#)");
  }
  const std::size_t slash = rest.find('/');
  const std::string_view authority = rest.substr(0, slash);
  const std::string_view path =
      slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);

  // The user ends at the last '@': a user name that holds one is written with %40 or as is.
  const std::size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return fail("it names no user (USER@HOST)");
  const std::string_view userInfo = authority.substr(0, at);
  if (userInfo.find(':') != std::string_view::npos) {
    *error = "the mailbox " + shown +
             " holds a password; passwords are kept in the keyring (lumaris-setup "
             "--mail-password) or in a netrc file, never in the settings";
    return false;
  }
  if (userInfo.empty() || !Decode(userInfo, &a.user) || a.user.empty()) {
    return fail("its user name is empty or badly written");
  }

  std::string_view hostPort = authority.substr(at + 1);
  std::string_view portText;
  // Kept apart from `portText`, so that "host:" is refused for its empty port instead of getting
  // the scheme's default.
  bool hasPort = false;
  if (!hostPort.empty() && hostPort.front() == '[') {
    const std::size_t close = hostPort.find(']');
    if (close == std::string_view::npos) return fail("an IPv6 address lacks its ']'");
    a.host = std::string(hostPort.substr(1, close - 1));
    const std::string_view after = hostPort.substr(close + 1);
    if (!after.empty() && after.front() != ':') return fail("something follows the IPv6 address");
    hasPort = !after.empty();
    if (hasPort) portText = after.substr(1);
    const bool hexOrColon = std::all_of(a.host.begin(), a.host.end(), [](char c) {
      return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
    });
    if (a.host.empty() || !hexOrColon) return fail("its IPv6 address is badly written");
  } else {
    // The first colon ends the name, so an IPv6 address without brackets, such as "::1", leaves an
    // empty host and is refused.
    const std::size_t colon = hostPort.find(':');
    a.host = std::string(hostPort.substr(0, colon));
    hasPort = colon != std::string_view::npos;
    if (hasPort) portText = hostPort.substr(colon + 1);
    if (a.host.empty() || !std::all_of(a.host.begin(), a.host.end(), IsHostChar)) {
      return fail("its host name is empty or badly written");
    }
  }
  if (hasPort) {
    unsigned port = 0;
    const auto [end, ec] =
        std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // from_chars stops at the first character that is no digit, so "99x" is caught by `end`, and a
    // number too large for `unsigned` by `ec`. The upper limit makes the cast to USHORT lossless.
    if (portText.empty() || ec != std::errc() || end != portText.data() + portText.size() ||
        port == 0 || port > 65535) {
      return fail("its port is not a number from 1 to 65535");
    }
    a.port = static_cast<USHORT>(port);
  }

  std::string_view mailbox = path;
  // Drops one closing slash: "Work/" names Work, and slashes inside the name stay.
  if (!mailbox.empty() && mailbox.back() == '/') mailbox.remove_suffix(1);
  if (!Decode(mailbox, &a.mailbox)) return fail("its mailbox name is badly written");
  if (a.mailbox.empty()) a.mailbox = "INBOX";
  // Names beyond ASCII travel in modified UTF-7, which the watcher does not write.
  if (std::any_of(a.mailbox.begin(), a.mailbox.end(),
                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    // The test runs on the decoded name, so "%C3%A9" is refused like the raw letter.
    return fail("mailbox names beyond ASCII are not supported");
  }
  *address = std::move(a);
  return true;
}

bool ClassifyMailbox(std::string_view text, MailboxSource* source, std::string* error) {
  MailboxSource s;
  if (LooksLikeImapAddress(text)) {
    if (!ParseImapAddress(text, &s.imap, error)) return false;
    s.kind = MailboxKind::Imap;
    *source = std::move(s);
    return true;
  }
  s.path = std::string(text);
  // Assumed until one of the three subfolders proves missing or is no folder.
  s.kind = MailboxKind::Maildir;
  // Separators are stripped from a copy; `path` keeps the text as written.
  std::string folder = s.path;
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  for (const char* sub : {"\\cur", "\\new", "\\tmp"}) {
    FILESTATUS3L status;
    const std::string path = folder + sub;
    // An empty text, or one of separators alone, is a file: without this test the query would ask
    // for "\cur" in the root.
    if (folder.empty() ||
        DosQueryPathInfo(path.c_str(), FIL_STANDARDL, &status, sizeof status) != NO_ERROR ||
        !(status.attrFile & FILE_DIRECTORY)) {
      s.kind = MailboxKind::File;
      break;
    }
  }
  *source = std::move(s);
  return true;
}
