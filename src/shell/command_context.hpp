// What the commands reach outside themselves: the folders, the environment, the one
// credential store, the library's tools, the file chooser and the event sink.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/app_dirs.hpp"
#include "library/file_chooser.hpp"
#include "library/library_context.hpp"
#include "settings/credential_store.hpp"

namespace pw::shell {

using EventSink = std::function<void(const std::string& event, const nlohmann::ordered_json& payload)>;

struct CommandContext {
  AppDirs dirs;
  Environment environment;
  std::shared_ptr<CredentialStore> credentials;
  LibraryContext library;
  std::shared_ptr<FileChooser> file_chooser;
  EventSink events;
};

}  // namespace pw::shell
