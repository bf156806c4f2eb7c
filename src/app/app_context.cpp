#include "app/app_context.hpp"

#include "settings/secret_service_store.hpp"

namespace pw {

void AppContext::emit(const std::string& event, const json::Json& payload) const noexcept {
  if (!events) return;
  try {
    events(event, payload);
  } catch (...) {  // the sink's own failure never fails the work that reports progress
  }
}

Result<AppContext> process_app_context() {
  AppContext context;
  context.dirs = TRY(current_app_dirs());
  context.environment = process_environment();
  context.credentials = std::make_shared<SecretServiceStore>();
  return context;
}

}  // namespace pw
