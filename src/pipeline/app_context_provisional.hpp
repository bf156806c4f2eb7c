// PROVISIONAL: stands in for the shared application context until it lands on main.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/app_dirs.hpp"
#include "core/json_record.hpp"
#include "core/time.hpp"
#include "library/library_context.hpp"
#include "settings/credential_store.hpp"

namespace pw {

using EventSink = std::function<void(const std::string& event, const json::Json& payload)>;

struct AppContext {
  AppDirs dirs;
  Environment environment;
  CredentialStore* credentials = nullptr;
  LibraryContext library;
  std::optional<std::filesystem::path> helper_dir;
  Clock clock = system_now;
  EventSink events;
};

}  // namespace pw
