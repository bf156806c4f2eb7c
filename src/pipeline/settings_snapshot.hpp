// The settings, with the stored key, read once for a whole command and handed to each of its
// stages. A read error is kept for the first stage that needs the settings, which fails with it
// as it would have by reading them itself. The keyring is asked on a thread of its own while
// the first stages run: only the translation needs the key, and a keyring answers over D-Bus.
#pragma once

#include <future>
#include <optional>
#include <string>
#include <system_error>

#include "app/app_context.hpp"
#include "core/result.hpp"
#include "settings/app_settings.hpp"

namespace pw {

// Used by one thread at a time, as a command's stages are.
class SettingsSnapshot {
 public:
  explicit SettingsSnapshot(const AppContext& context) : read_(read_settings_file(context.settings())) {
    if (!read_ || read_->api_key) return;
    CredentialStore& store = context.settings().credentials;
    try {
      stored_key_ = std::async(std::launch::async, [&store] { return stored_api_key(store); });
    } catch (const std::system_error&) {
      read_->api_key = stored_api_key(store);  // no thread to be had: asked here instead
    }
  }

  // The settings as read, the key included once the keyring has answered, or their read error.
  Result<const AppSettings*> get() const {
    if (read_ && stored_key_.valid()) read_->api_key = stored_key_.get();
    return without_key();
  }

  // The same without waiting for the keyring: `api_key` is set only when the file held one or
  // `get` has been called.
  Result<const AppSettings*> without_key() const {
    if (!read_) return fail(read_.error());
    return &*read_;
  }

 private:
  mutable Result<AppSettings> read_;
  mutable std::future<std::optional<std::string>> stored_key_;
};

}  // namespace pw
