// The mailbox field's text: IMAP addresses and their errors, and paths told apart as a file or a
// Maildir folder.
#include <gtest/gtest.h>

#include "mail/mailbox_address.h"
#include "source_fixture.h"

namespace {

namespace fs = sourcetest::fs;

struct AddressCase {
  const char* text;
  bool ok;
  ImapAddress want;           // when ok
  const char* errorHas = "";  // when not ok
};

TEST(ImapAddressTest, ReadsTheTwoFormsAndRefusesTheRest) {
  const ImapTls tls = ImapTls::Implicit;
  const ImapTls start = ImapTls::StartTls;
  const AddressCase cases[] = {
      {"imaps://me@mail.example.org/INBOX", true, {tls, "me", "mail.example.org", 993, "INBOX"}},
      {"imap://me@mail.example.org/INBOX", true, {start, "me", "mail.example.org", 143, "INBOX"}},
      {"IMAPS://me@host:10993/Lists/dev", true, {tls, "me", "host", 10993, "Lists/dev"}},
      {"imaps://me@host", true, {tls, "me", "host", 993, "INBOX"}},
      {"imaps://me@host/", true, {tls, "me", "host", 993, "INBOX"}},
      {"imaps://me%40example.org@host/Sent%20Items",
       true,
       {tls, "me@example.org", "host", 993, "Sent Items"}},
      {"imaps://me@example.org@host/INBOX", true, {tls, "me@example.org", "host", 993, "INBOX"}},
      {"imap://me@[::1]:1143/INBOX", true, {start, "me", "::1", 1143, "INBOX"}},
      {"imaps://me@127.0.0.1:993/a\"b", true, {tls, "me", "127.0.0.1", 993, "a\"b"}},
      {"imaps://mail.example.org/INBOX", false, {}, "names no user"},
      {"imaps://@host/INBOX", false, {}, "user name"},
      {"imaps://me@/INBOX", false, {}, "host name"},
      {"imaps://me@ho st/INBOX", false, {}, "host name"},
      {"imaps://me@host:0/INBOX", false, {}, "port"},
      {"imaps://me@host:65536/INBOX", false, {}, "port"},
      {"imaps://me@host:/INBOX", false, {}, "port"},
      {"imaps://me@host:99x/INBOX", false, {}, "port"},
      {"imaps://me@[::1/INBOX", false, {}, "]"},
      {"imaps://me@host/INBOX?x=1", false, {}, "query"},
      {"imaps://me@host/IN%0ABOX", false, {}, "mailbox name"},
      {"imaps://me@host/IN%4", false, {}, "mailbox name"},
      {"imaps://me@host/Entw%C3%BCrfe", false, {}, "beyond ASCII"},
      {"pop3://me@host/INBOX", false, {}, "imaps:// or imap://"},
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(c.text);
    ImapAddress got;
    std::string error;
    ASSERT_EQ(ParseImapAddress(c.text, &got, &error), c.ok) << error;
    if (c.ok) {
      EXPECT_EQ(got, c.want);
    } else {
      EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
      EXPECT_NE(error.find(c.text), std::string::npos) << "names the text: " << error;
    }
  }
}

TEST(ImapAddressTest, APasswordIsRefusedAndNeverRepeated) {
  const char* cases[] = {
      "imaps://me:hunter2@host/INBOX",
      "imap://me:hun@ter2@host:143/INBOX",
      "imaps://me:hunter2/x@host/INBOX",
      "imaps://me:hunter2#@host/INBOX",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    ImapAddress got;
    std::string error;
    EXPECT_FALSE(ParseImapAddress(text, &got, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find("hunter2"), std::string::npos) << error;
    EXPECT_EQ(error.find("ter2"), std::string::npos) << error;
    EXPECT_EQ(TextWithoutPassword(text).find("ter2"), std::string::npos);
  }
  // An address without a password is shown whole, '@' in its mailbox and all.
  EXPECT_EQ(TextWithoutPassword("imaps://me@host:993/a@b"), "imaps://me@host:993/a@b");
}

TEST(ImapAddressTest, ServerUrlCarriesNoUserOrMailbox) {
  ImapAddress a{ImapTls::StartTls, "me", "::1", 1143, "INBOX"};
  EXPECT_EQ(a.ServerUrl(), "imap://[::1]:1143/");
  a = {ImapTls::Implicit, "me", "mail.example.org", 993, "INBOX"};
  EXPECT_EQ(a.ServerUrl(), "imaps://mail.example.org:993/");
}

class ClassifyTest : public sourcetest::DriveTest {};

TEST_F(ClassifyTest, APathIsAMaildirOnlyWithItsThreeFolders) {
  MakeMaildir("maildir");
  fs::create_directories(Drive() / "half" / "new");
  fs::create_directories(Drive() / "half" / "cur");
  std::ofstream(Drive() / "inbox") << "From x\n";
  struct Case {
    std::string text;
    MailboxKind kind;
  };
  const Case cases[] = {
      {"c:\\maildir", MailboxKind::Maildir},
      {"C:\\MAILDIR\\", MailboxKind::Maildir},
      {"c:/maildir", MailboxKind::Maildir},
      {"c:\\half", MailboxKind::File},
      {"c:\\inbox", MailboxKind::File},
      {"c:\\not\\there", MailboxKind::File},
      {"", MailboxKind::File},
      {"imaps://me@host/INBOX", MailboxKind::Imap},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MailboxSource source;
    std::string error;
    ASSERT_TRUE(ClassifyMailbox(c.text, &source, &error)) << error;
    EXPECT_EQ(source.kind, c.kind);
    if (c.kind != MailboxKind::Imap) {
      EXPECT_EQ(source.path, c.text);
    }
  }
  MailboxSource source;
  std::string error;
  EXPECT_FALSE(ClassifyMailbox("imaps://me:secret@host/INBOX", &source, &error));
  EXPECT_EQ(error.find("secret"), std::string::npos);
}

}  // namespace
