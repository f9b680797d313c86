// A STATUS over libcurl. IDLE would need the connection held open between commands, which
// libcurl's IMAP does not offer: each look is a short session of its own.
#include "mail/imap_session.h"

#include <curl/curl.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {

constexpr long kConnectSeconds = 30;
// A server that sends nothing for this long is taken as gone.
constexpr long kSilentSeconds = 60;

struct Transfer {
  const std::atomic<bool>* stop;
  std::string answer;
};

size_t Collect(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  // STATUS answers with a line; anything far longer is not worth keeping.
  if (transfer->answer.size() < 65536) transfer->answer.append(data, size * count);
  return size * count;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->stop->load(std::memory_order_relaxed) ? 1 : 0;
}

bool ReadWholeFile(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  *bytes = text.str();
  return !in.bad();
}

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
      return text + (*detail != '\0' ? detail : curl_easy_strerror(code));
  }
}

}  // namespace

bool MailTrustBundle(std::string* bundle, std::string* error) {
  bundle->clear();
  const char* extra = std::getenv("LUMARIS_MAIL_CA");
  if (extra == nullptr || *extra == '\0') return true;
  std::string extraText;
  if (!ReadWholeFile(extra, &extraText)) {
    *error = std::string("cannot read LUMARIS_MAIL_CA's file ") + extra;
    return false;
  }
  // Naming a CA file replaces libcurl's built-in one, so the system's bundle comes first in the
  // same blob; the system's folder of hashed certificates stays in use by itself.
  CURL* curl = curl_easy_init();
  char* systemFile = nullptr;
  if (curl != nullptr) curl_easy_getinfo(curl, CURLINFO_CAINFO, &systemFile);
  std::string systemText;
  if (systemFile != nullptr) ReadWholeFile(systemFile, &systemText);
  if (curl != nullptr) curl_easy_cleanup(curl);
  *bundle = systemText + "\n" + extraText;
  return true;
}

ImapOutcome AskImapStatus(const ImapAddress& address, const ImapLogin& login,
                          const std::atomic<bool>& stop, ImapStatus* status, std::string* why) {
  static std::once_flag globalInit;
  std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  std::string bundle;
  if (!MailTrustBundle(&bundle, why)) return ImapOutcome::Failed;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    *why = "cannot start a network session";
    return ImapOutcome::Failed;
  }
  Transfer transfer{&stop, {}};
  char detail[CURL_ERROR_SIZE] = "";
  // libcurl reads the netrc only for a user named in the URL, not for one set apart from it.
  std::string url = address.ServerUrl();
  if (login.password.empty() && !login.netrcFile.empty()) {
    char* user = curl_easy_escape(curl, address.user.c_str(), 0);
    url.insert(url.find("://") + 3, std::string(user != nullptr ? user : "") + "@");
    curl_free(user);
  }
  const std::string command = "STATUS " + Quoted(address.mailbox) + " (UIDVALIDITY UIDNEXT UNSEEN)";
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "imap,imaps");
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, command.c_str());
  curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!bundle.empty()) {
    curl_blob blob{bundle.data(), bundle.size(), CURL_BLOB_COPY};
    curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
  }
  if (!login.password.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, address.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, login.password.c_str());
  } else if (!login.netrcFile.empty()) {
    // Optional, not required: "required" would drop the URL's user and take the host's first
    // entry, whoever's it is.
    curl_easy_setopt(curl, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_OPTIONAL));
    curl_easy_setopt(curl, CURLOPT_NETRC_FILE, login.netrcFile.c_str());
  }
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kSilentSeconds);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
  const CURLcode code = curl_easy_perform(curl);
  curl_easy_cleanup(curl);

  if (stop.load(std::memory_order_relaxed)) return ImapOutcome::Stopped;
  if (code != CURLE_OK) {
    *why = FailureText(address, code, detail);
    return ImapOutcome::Failed;
  }
  if (!ParseImapStatus(transfer.answer, status)) {
    *why = address.user + "@" + address.host + ": the server gave no STATUS for the mailbox " +
           address.mailbox;
    return ImapOutcome::Failed;
  }
  return ImapOutcome::Answered;
}
