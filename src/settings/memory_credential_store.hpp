// A credential store held in memory, for tests: it can also play a store that cannot be
// reached (reads give no key, saves fail) and counts the saves it was asked for.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "settings/credential_store.hpp"

namespace pw {

class MemoryCredentialStore final : public CredentialStore {
 public:
  explicit MemoryCredentialStore(std::optional<std::string> key = std::nullopt) : key_(std::move(key)) {}

  std::optional<std::string> read_api_key() override {
    std::lock_guard lock(mutex_);
    if (!reachable_) return std::nullopt;
    return key_;
  }

  Status save_api_key(std::string_view key) override {
    std::lock_guard lock(mutex_);
    ++save_attempts_;
    if (!reachable_) return fail("The API key was not saved: the test keyring is unreachable.");
    key_ = std::string(key);
    return ok();
  }

  void set_reachable(bool reachable) {
    std::lock_guard lock(mutex_);
    reachable_ = reachable;
  }

  // What the store holds, whether or not it is reachable.
  std::optional<std::string> stored_key() const {
    std::lock_guard lock(mutex_);
    return key_;
  }

  int save_attempts() const {
    std::lock_guard lock(mutex_);
    return save_attempts_;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> key_;
  bool reachable_ = true;
  int save_attempts_ = 0;
};

}  // namespace pw
