/*
 * Reads and saves the API key as one keyring item through libsecret's synchronous calls. Each
 * operation makes a CallDeadline, connects to the service and then searches or stores with the
 * same cancellable, so one timeout covers the whole operation and not each call. A failed read is
 * just no key, while a failed save becomes a message with the cause.
 */
#include "settings/secret_service_store.hpp"

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

#include <fmt/format.h>
#include <libsecret/secret.h>

#include "core/text.hpp"

namespace pw {
namespace {

// Search and store share this schema and the provider attribute; changing either would leave
// existing items unfound. The null name ends the attribute list.
const SecretSchema kApiKeySchema = {
    "app.panelwright.ApiKey",
    SECRET_SCHEMA_NONE,
    {{"provider", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
};
constexpr const char* kProvider = "gemini";
constexpr const char* kItemLabel = "Panelwright API key";

// Cancels a libsecret call that has not returned within the timeout: the synchronous calls
// run their own main loop and wait for ever on a prompt nobody answers.
class CallDeadline {
 public:
  // The thread sleeps until the timeout or a stop request. The constantly false predicate keeps a
  // spurious wake-up from ending the wait early, and only a wait that ends without a stop request
  // cancels.
  explicit CallDeadline(std::chrono::milliseconds timeout)
      : cancellable_(g_cancellable_new()), watcher_([this, timeout](std::stop_token stop) {
          std::mutex mutex;
          std::unique_lock lock(mutex);
          std::condition_variable_any().wait_for(lock, stop, timeout, [] { return false; });
          if (!stop.stop_requested()) g_cancellable_cancel(cancellable_);
        }) {}

  // The watcher must have ended before the unref, as it may still be calling g_cancellable_cancel
  // on the object.
  ~CallDeadline() {
    watcher_.request_stop();
    watcher_.join();
    g_object_unref(cancellable_);
  }

  CallDeadline(const CallDeadline&) = delete;
  CallDeadline& operator=(const CallDeadline&) = delete;

  GCancellable* cancellable() const { return cancellable_; }
  bool expired() const { return g_cancellable_is_cancelled(cancellable_); }

 private:
  // Declared before the thread, because members are initialised in this order and the thread may
  // use it at once.
  GCancellable* cancellable_;
  std::jthread watcher_;
};

GHashTable* item_attributes() {
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  // The table has no destroy functions: key and value are constants that outlive it and must not
  // be freed.
  g_hash_table_insert(attributes, const_cast<char*>("provider"), const_cast<char*>(kProvider));
  return attributes;
}

std::string not_saved(std::string_view reason) {
  return fmt::format(
      "The API key was not saved: {}. Set GEMINI_API_KEY in the environment or in a .env file to use a key "
      "without the keyring.",
      reason);
}

}  // namespace

std::optional<std::string> SecretServiceStore::read_api_key() {
  CallDeadline deadline(timeout_);
  g_autoptr(GError) error = nullptr;
  g_autoptr(SecretService) service =
      secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, deadline.cancellable(), &error);
  if (!service) return std::nullopt;
  g_autoptr(GHashTable) attributes = item_attributes();
  // No SECRET_SEARCH_UNLOCK: a locked item comes back without its secret instead of prompting.
  g_autolist(SecretItem) items = secret_service_search_sync(service, &kApiKeySchema, attributes,
                                                            SECRET_SEARCH_LOAD_SECRETS, deadline.cancellable(), &error);
  // A null list stands for both no match and an error.
  if (!items) return std::nullopt;
  g_autoptr(SecretValue) value = secret_item_get_secret(SECRET_ITEM(items->data));
  if (!value) return std::nullopt;
  gsize length = 0;
  const gchar* bytes = secret_value_get(value, &length);
  std::string key(bytes, length);
  if (!is_valid_utf8(key)) return std::nullopt;
  return key;
}

Status SecretServiceStore::save_api_key(std::string_view key) {
  CallDeadline deadline(timeout_);
  g_autoptr(GError) error = nullptr;
  const auto failure = [&](std::string_view what) {
    // Asked first, since a cancelled call also sets `error` and its text would hide the timeout. A
    // timeout of 1500 ms is reported as "waited 1.5 s".
    if (deadline.expired()) {
      const std::chrono::duration<double> waited = timeout_;
      return fail(not_saved(fmt::format("the system keyring did not answer in time (waited {:g} s)", waited.count())));
    }
    return fail(not_saved(fmt::format("{} ({})", what, error ? error->message : "unknown error")));
  };
  g_autoptr(SecretService) service =
      secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, deadline.cancellable(), &error);
  if (!service) return failure("no system keyring (Secret Service) could be reached");
  g_autoptr(GHashTable) attributes = item_attributes();
  // The length is passed because a string_view need not end in a zero byte.
  g_autoptr(SecretValue) value = secret_value_new(key.data(), static_cast<gssize>(key.size()), "text/plain");
  if (!secret_service_store_sync(service, &kApiKeySchema, attributes, SECRET_COLLECTION_DEFAULT, kItemLabel, value,
                                 deadline.cancellable(), &error)) {
    return failure("the system keyring refused it");
  }
  return ok();
}

}  // namespace pw
