// A STATUS over libcurl. IDLE would need the connection held in a command between looks, which
// libcurl's IMAP does not offer; a kept connection asked once a minute comes close to it.
#include "mail/imap_session.h"

#include <curl/curl.h>
#include <sys/socket.h>

#include <mutex>
#include <string_view>

#include "mail/mail_trust.h"

namespace {

constexpr long kConnectSeconds = 30;
// A server that sends nothing for this long is taken as gone.
constexpr long kSilentSeconds = 60;

// An IMAP quoted string: the mailbox's name travels inside the command line.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string FailureText(const ImapAddress& address, CURLcode code, const char* detail) {
  std::string text = address.user + "@" + address.host + ":" + std::to_string(address.port) + ": ";
  switch (code) {
    case CURLE_LOGIN_DENIED:
      return text + "the server refused the login (wrong user name or password)";
    case CURLE_USE_SSL_FAILED:
      return text + "the server does not offer STARTTLS; it is not spoken to without TLS";
    case CURLE_PEER_FAILED_VERIFICATION:
      return text + "the server's certificate is not trusted (" + detail +
             "); a private CA can be named with LUMARIS_MAIL_CA";
    case CURLE_QUOTE_ERROR:
      return text + "the server refused STATUS for the mailbox " + address.mailbox +
             " (is it there?)";
    default:
      return text + (*detail != '\0' ? WithoutConnectDuration(detail) : curl_easy_strerror(code));
  }
}

}  // namespace

std::string WithoutConnectDuration(std::string detail) {
  const std::string::size_type at = detail.find(" after ");
  if (at == std::string::npos) return detail;
  std::string::size_type end = at + 7;
  while (end < detail.size() && detail[end] >= '0' && detail[end] <= '9') ++end;
  if (end == at + 7) return detail;
  for (const std::string_view unit : {" milliseconds", " ms"}) {
    if (detail.compare(end, unit.size(), unit) == 0)
      return detail.erase(at, end + unit.size() - at);
  }
  return detail;
}

struct ImapSessionCallbacks {
  static size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* answer = &static_cast<ImapSession*>(user)->transfer_.answer;
    // STATUS answers with a line; anything far longer is not worth keeping.
    if (answer->size() < 65536) answer->append(data, size * count);
    return size * count;
  }
  static int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<ImapSession*>(user)->transfer_.stop->load(std::memory_order_relaxed) ? 1 : 0;
  }
};

ImapSession::ImapSession(const std::atomic<bool>& stop) : transfer_{&stop, {}} {
  static std::once_flag globalInit;
  std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

ImapSession::~ImapSession() {
  Drop();
}

void ImapSession::Drop() {
  if (curl_ != nullptr) {
    // Cleaning up says LOGOUT on a kept connection and waits for the answer, for up to two
    // minutes and past any stop: a server that has gone silent would hold the watcher's stop
    // that long. With the socket shut first, the LOGOUT fails at once and the connection ends.
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(curl_, CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK &&
        socket != CURL_SOCKET_BAD) {
      shutdown(socket, SHUT_RDWR);
    }
    curl_easy_cleanup(curl_);
    curl_ = nullptr;
  }
  trust_.reset();
  answered_ = false;
}

bool ImapSession::Open(std::string* why) {
  curl_ = curl_easy_init();
  if (curl_ == nullptr) {
    *why = "cannot start a network session";
    return false;
  }
  char* systemFile = nullptr;
  curl_easy_getinfo(curl_, CURLINFO_CAINFO, &systemFile);
  trust_ = std::make_unique<MailTrust>();
  if (!trust_->Make(systemFile != nullptr ? systemFile : "", why)) {
    Drop();
    return false;
  }
  if (!trust_->File().empty()) curl_easy_setopt(curl_, CURLOPT_CAINFO, trust_->File().c_str());
  // A folder beside the file would keep libcurl from keeping the store it built.
  if (trust_->HoldsSystemStore()) curl_easy_setopt(curl_, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "imap,imaps");
  curl_easy_setopt(curl_, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, kSilentSeconds);
  curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, ImapSessionCallbacks::Collect);
  curl_easy_setopt(curl_, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, ImapSessionCallbacks::Progress);
  curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
  detail_.assign(CURL_ERROR_SIZE, '\0');
  curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, detail_.data());
  return true;
}

ImapOutcome ImapSession::Perform(const ImapAddress& address, const ImapLogin& login,
                                 ImapStatus* status, std::string* why) {
  // libcurl reads the netrc only for a user named in the URL, not for one set apart from it.
  std::string url = address.ServerUrl();
  if (login.password.empty() && !login.netrcFile.empty()) {
    char* user = curl_easy_escape(curl_, address.user.c_str(), 0);
    url.insert(url.find("://") + 3, std::string(user != nullptr ? user : "") + "@");
    curl_free(user);
  }
  const std::string command = "STATUS " + Quoted(address.mailbox) + " (UIDVALIDITY UIDNEXT UNSEEN)";
  curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, command.c_str());
  if (!login.password.empty()) {
    curl_easy_setopt(curl_, CURLOPT_USERNAME, address.user.c_str());
    curl_easy_setopt(curl_, CURLOPT_PASSWORD, login.password.c_str());
    curl_easy_setopt(curl_, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
  } else if (!login.netrcFile.empty()) {
    curl_easy_setopt(curl_, CURLOPT_USERNAME, nullptr);
    curl_easy_setopt(curl_, CURLOPT_PASSWORD, nullptr);
    // Optional, not required: "required" would drop the URL's user and take the host's first
    // entry, whoever's it is.
    curl_easy_setopt(curl_, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_OPTIONAL));
    curl_easy_setopt(curl_, CURLOPT_NETRC_FILE, login.netrcFile.c_str());
  }
  transfer_.answer.clear();
  detail_[0] = '\0';
  const CURLcode code = curl_easy_perform(curl_);

  if (transfer_.stop->load(std::memory_order_relaxed)) return ImapOutcome::Stopped;
  if (code != CURLE_OK) {
    *why = FailureText(address, code, detail_.c_str());
    return ImapOutcome::Failed;
  }
  if (!ParseImapStatus(transfer_.answer, status)) {
    *why = address.user + "@" + address.host + ": the server gave no STATUS for the mailbox " +
           address.mailbox;
    return ImapOutcome::Failed;
  }
  return ImapOutcome::Answered;
}

ImapOutcome ImapSession::Ask(const ImapAddress& address, const ImapLogin& login, ImapStatus* status,
                             std::string* why) {
  if (curl_ != nullptr && !(address == address_)) Drop();
  if (curl_ == nullptr && !Open(why)) return ImapOutcome::Failed;
  address_ = address;
  ImapOutcome outcome = Perform(address, login, status, why);
  long newConnections = 0;
  curl_easy_getinfo(curl_, CURLINFO_NUM_CONNECTS, &newConnections);
  if (outcome == ImapOutcome::Failed && answered_ && newConnections == 0) {
    // The kept connection failed, which it does when the server closed it since the last look
    // (a restart): one more try on a new connection tells whether the server itself fails.
    curl_easy_setopt(curl_, CURLOPT_FRESH_CONNECT, 1L);
    outcome = Perform(address, login, status, why);
    curl_easy_setopt(curl_, CURLOPT_FRESH_CONNECT, 0L);
  }
  if (outcome == ImapOutcome::Answered) {
    answered_ = true;
  } else {
    Drop();
  }
  return outcome;
}

ImapOutcome AskImapStatus(const ImapAddress& address, const ImapLogin& login,
                          const std::atomic<bool>& stop, ImapStatus* status, std::string* why) {
  ImapSession session(stop);
  return session.Ask(address, login, status, why);
}
