// Where the API key is kept: the system keyring in the program, a memory store in tests.
// The key is never written to a file by any implementation.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace pw {

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;

  // The stored key as stored; nullopt when there is no item or the store is locked,
  // unreachable or fails.
  virtual std::optional<std::string> read_api_key() = 0;

  // Creates the item or replaces its key. The error text says that the key was not saved.
  virtual Status save_api_key(std::string_view key) = 0;
};

}  // namespace pw
