// lumaris-mail-password URL: stores the password of an IMAP mailbox in the desktop's keyring,
// under the same attributes that the mail watcher looks it up by. The password is read from the
// terminal without echo, or from standard input (its first line) when that is not a terminal; it
// is never an argument, where other users could see it in the process list.
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "mail/mail_keyring.h"
#include "mail/mailbox_address.h"

namespace {

bool ReadPassword(std::string* password) {
  const bool terminal = isatty(STDIN_FILENO) != 0;
  termios saved{};
  if (terminal) {
    std::fprintf(stderr, "Password: ");
    std::fflush(stderr);
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return false;
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) != 0) return false;
  }
  const bool read = static_cast<bool>(std::getline(std::cin, *password));
  if (terminal) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  if (!password->empty() && password->back() == '\r') password->pop_back();
  return read;
}

}  // namespace

int main(int argc, char** argv) {
  const char* me = "lumaris-setup";
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s --mail-password imaps://USER@HOST[:PORT]/MAILBOX\n", me);
    return 2;
  }
  ImapAddress address;
  std::string error;
  if (!LooksLikeImapAddress(argv[1])) {
    std::fprintf(stderr, "%s: %s is not an IMAP address (imaps://USER@HOST/MAILBOX)\n", me,
                 TextWithoutPassword(argv[1]).c_str());
    return 2;
  }
  if (!ParseImapAddress(argv[1], &address, &error)) {
    std::fprintf(stderr, "%s: %s\n", me, error.c_str());
    return 2;
  }
  std::string password;
  if (!ReadPassword(&password) || password.empty()) {
    std::fprintf(stderr, "%s: no password given; nothing stored\n", me);
    return 1;
  }
  const bool stored = StoreKeyringPassword(address, password, &error);
  WipePassword(&password);
  if (!stored) {
    std::fprintf(stderr, "%s: %s\n", me, error.c_str());
    return 1;
  }
  std::printf("The password for %s at %s (%s, port %u) is in the keyring.\n", address.user.c_str(),
              address.host.c_str(), address.Scheme(), address.port);
  return 0;
}
