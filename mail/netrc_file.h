// The netrc file that may hold a mailbox's password when the keyring has none: $NETRC, else
// ~/.netrc. Its entries are read by libcurl, which matches host and login; this only decides
// which file that is and whether it may be used. A file that others can read has let its
// passwords out already: it is refused, and the message says which file and why, never what it
// holds.
#pragma once

#include <string>

enum class NetrcState {
  Absent,   // no such file: nothing to use, nothing wrong
  Usable,   // a regular file that only its owner (this user) can read
  Refused,  // there, but not safe or not readable; `error` says why
};

// The netrc file's path: $NETRC when set and not empty, else .netrc in the home folder ($HOME,
// else the password entry's). Empty when there is no home folder.
std::string NetrcPath();

NetrcState CheckNetrcFile(const std::string& path, std::string* error);
