// What the settings operations reach outside themselves: the program's folders, the process
// environment behind the `.env` file, and the credential store. A view for one call: the
// application context hands one out, tests build one over their own pieces.
#pragma once

#include "core/app_dirs.hpp"
#include "settings/credential_store.hpp"

namespace pw {

struct SettingsContext {
  const AppDirs& dirs;
  const Environment& environment;
  CredentialStore& credentials;
};

}  // namespace pw
