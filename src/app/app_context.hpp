// The one application context: everything a command reaches outside itself. `run` builds
// one and the command handler holds it; tests fill one with a temporary data folder, a
// memory credential store and a sink that records the events.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/running_chapters.hpp"
#include "core/app_dirs.hpp"
#include "core/json_record.hpp"
#include "core/result.hpp"
#include "library/library_context.hpp"
#include "settings/credential_store.hpp"
#include "settings/settings_context.hpp"

namespace pw {

// Sends one event with its payload to the front end.
using EventSink = std::function<void(const std::string& event, const json::Json& payload)>;

// The library's pieces (folders, download tool, opener, chapter-source API base URL, clock)
// come from `LibraryContext`, so the library commands take the application context as it is.
struct AppContext : LibraryContext {
  Environment environment;                          // the process environment behind `.env`
  std::shared_ptr<CredentialStore> credentials;     // shared by every command; never null once built
  std::optional<std::filesystem::path> helper_dir;  // the helper programs' folder; none: searched for
  // One helper run is stopped past this: far beyond what a real page takes, but never endless.
  std::chrono::milliseconds helper_time_limit = std::chrono::minutes(10);
  EventSink events;  // none: events go nowhere
  // The chapters a page command runs on; shared by every copy of the context, so commands on
  // all threads see each other's claims.
  std::shared_ptr<RunningChapters> running_chapters = std::make_shared<RunningChapters>();

  // The piece the settings and AI configuration read, valid while this context lives.
  SettingsContext settings() const { return {dirs, environment, *credentials}; }

  // Sends an event; a missing sink or a failed send is ignored, as progress is only shown.
  void emit(const std::string& event, const json::Json& payload) const noexcept;
};

// The context of this process: its folders and environment, the desktop keyring, the
// default download tool, opener and chapter-source API, the system clock, no event sink.
Result<AppContext> process_app_context();

}  // namespace pw
