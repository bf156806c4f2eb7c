// The API key in the Secret Service (GNOME Keyring, KeePassXC, KWallet) through libsecret:
// one item of the schema "app.panelwright.ApiKey". Reading never prompts: a locked item reads
// as no key. Saving may show the keyring's unlock prompt; every call is cancelled after the
// timeout, so an unanswered prompt or a hung service cannot block the caller for ever.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "settings/credential_store.hpp"

namespace pw {

class SecretServiceStore final : public CredentialStore {
 public:
  explicit SecretServiceStore(std::chrono::milliseconds timeout = std::chrono::minutes(2)) : timeout_(timeout) {}

  std::optional<std::string> read_api_key() override;
  Status save_api_key(std::string_view key) override;

 private:
  std::chrono::milliseconds timeout_;
};

}  // namespace pw
