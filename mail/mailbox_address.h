// What the eMail page's "file to monitor" names: a mailbox file, a Maildir folder, or a mailbox
// on an IMAP server. The text alone tells an IMAP address from a path; whether a path is a
// Maildir folder is a question for the file system, asked by ClassifyMailbox.
#pragma once

#include <string>
#include <string_view>

#include "os2def.h"

enum class MailboxKind { File, Maildir, Imap };

// imaps:// speaks TLS from the first byte; imap:// must be raised to TLS with STARTTLS, and a
// server that does not offer it is never spoken to in the clear.
enum class ImapTls { Implicit, StartTls };

inline constexpr USHORT IMAPS_PORT = 993;
inline constexpr USHORT IMAP_PORT = 143;

struct ImapAddress {
  ImapTls tls = ImapTls::Implicit;
  std::string user;  // percent-decoded
  std::string host;  // an IPv6 address without its brackets
  USHORT port = IMAPS_PORT;
  std::string mailbox;  // percent-decoded; INBOX when the address names none

  // The server's URL for libcurl, without the user: scheme, host and port.
  std::string ServerUrl() const;
  // The protocol's name as a URL scheme: "imaps" or "imap".
  const char* Scheme() const { return tls == ImapTls::Implicit ? "imaps" : "imap"; }
  bool operator==(const ImapAddress&) const = default;
};

struct MailboxSource {
  MailboxKind kind = MailboxKind::File;
  std::string path;  // File and Maildir: the OS/2 or Linux path as written
  ImapAddress imap;  // Imap only
};

// True for a text that starts with an IMAP scheme, in any case: it is then an address or an
// error, never a path.
bool LooksLikeImapAddress(std::string_view text);

// Reads "imaps://USER@HOST[:PORT][/MAILBOX]" or "imap://...". False, with `error` telling what is
// wrong and naming the text, for anything else. An address that carries a password is refused,
// and its error shows the text with the password left out.
bool ParseImapAddress(std::string_view text, ImapAddress* address, std::string* error);

// The field's text with any password in an IMAP address left out, for messages and traces.
std::string TextWithoutPassword(std::string_view text);

// The kind of mailbox that the field's text names. A path is a Maildir folder when it is a folder
// that holds cur, new and tmp (asked of the file system now), else a file (which need not exist
// yet). False with `error` only for an IMAP address that cannot be read.
bool ClassifyMailbox(std::string_view text, MailboxSource* source, std::string* error);
