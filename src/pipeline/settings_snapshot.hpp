// The settings, with the stored key, read once for a whole command and handed to each of its
// stages. A read error is kept for the first stage that needs the settings, which fails with it
// as it would have by reading them itself.
#pragma once

#include "app/app_context.hpp"
#include "core/result.hpp"
#include "settings/app_settings.hpp"

namespace pw {

class SettingsSnapshot {
 public:
  explicit SettingsSnapshot(const AppContext& context) : read_(read_settings(context.settings())) {}

  // The settings as read, or their read error.
  Result<const AppSettings*> get() const {
    if (!read_) return fail(read_.error());
    return &*read_;
  }

 private:
  Result<AppSettings> read_;
};

}  // namespace pw
