// The Secret Service through libsecret's synchronous calls, made on the IMAP watcher's thread or
// in the setup helper, never on a thread that the panel waits for.
#include "mail/mail_keyring.h"

#include <libsecret/secret.h>

namespace {

// Keeps mailbox passwords in the keyring, each filed under protocol, server, port and user. Find
// and StoreKeyringPassword pass the same schema and the same four attributes, which is what lets
// one find what the other stored; a name, type or value changed on one side alone would leave
// stored passwords unfound. A lookup can be cancelled through the object's cancellable, while a
// store is given none and runs until the service answers.
const SecretSchema* MailSchema() {
  static const SecretSchema schema = {"org.example.lumaris.Mailbox",
                                      SECRET_SCHEMA_NONE,
                                      {
                                          {"protocol", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {"port", SECRET_SCHEMA_ATTRIBUTE_INTEGER},
                                          {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      },
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

// Takes over the error and frees it, so the message is copied first. Null is allowed, as when a
// store fails without an error.
std::string ErrorText(GError* error) {
  std::string text = error != nullptr && error->message != nullptr ? error->message : "no reason";
  g_clear_error(&error);
  return text;
}

}  // namespace

void WipePassword(std::string* password) {
  // Written through a volatile pointer, so that the compiler cannot drop the stores.
  volatile char* bytes = password->data();
  // Must run before clear(), which sets the size that bounds this loop to zero.
  for (std::size_t i = 0; i < password->size(); ++i) bytes[i] = 0;
  password->clear();
}

KeyringLookup::KeyringLookup() : cancellable_(g_cancellable_new()) {}

KeyringLookup::~KeyringLookup() {
  g_object_unref(static_cast<GCancellable*>(cancellable_));
}

void KeyringLookup::Cancel() {
  // May be called while another thread is inside Find. The cancellable is not reset, so later
  // lookups on this object are cancelled too.
  g_cancellable_cancel(static_cast<GCancellable*>(cancellable_));
}

KeyringAnswer KeyringLookup::Find(const ImapAddress& address, std::string* password,
                                  std::string* why) {
  GError* error = nullptr;
  // The attributes are variadic: the port must be an int to match its INTEGER type, and the
  // nullptr ends the list.
  gchar* secret = secret_password_lookup_sync(
      MailSchema(), static_cast<GCancellable*>(cancellable_), &error, "protocol", address.Scheme(),
      "server", address.host.c_str(), "port", static_cast<int>(address.port), "user",
      address.user.c_str(), nullptr);
  // Tested first because the secret is null both on an error and when nothing matches; only the
  // error tells them apart.
  if (error != nullptr) {
    *why = ErrorText(error);
    return KeyringAnswer::Unavailable;
  }
  if (secret == nullptr) return KeyringAnswer::NotFound;
  *password = secret;
  // Only libsecret's copy ends here; the caller's string still holds the password until
  // WipePassword.
  secret_password_free(secret);  // wipes it
  return KeyringAnswer::Found;
}

bool StoreKeyringPassword(const ImapAddress& address, const std::string& password,
                          std::string* error) {
  // Only a display name: Find matches on the attributes, not on this text.
  const std::string label = "Mail password for " + address.user + " at " + address.host;
  GError* failure = nullptr;
  const gboolean stored = secret_password_store_sync(
      MailSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(), nullptr, &failure,
      "protocol", address.Scheme(), "server", address.host.c_str(), "port",
      static_cast<int>(address.port), "user", address.user.c_str(), nullptr);
  if (failure != nullptr || !stored) {
    *error = "cannot store the password in the keyring: " + ErrorText(failure);
    return false;
  }
  return true;
}
