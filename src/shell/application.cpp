#include "shell/application.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include <gtk/gtk.h>

#include "core/heap_policy.hpp"
#include "shell/application_id.hpp"
#include "shell/asset_table.hpp"
#include "shell/automation.hpp"
#include "shell/web_shell.hpp"

namespace pw::shell {
namespace {

constexpr std::size_t kContextStackSize = std::size_t{8} << 20;

[[noreturn]] void exit_with(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  _exit(kStartupFailureStatus);
}

void* run_job(void* job) {
  try {
    (*static_cast<const std::function<void()>*>(job))();
  } catch (...) {
    // The job reports its own failures; nothing may unwind out of the thread.
  }
  return nullptr;
}

#ifdef PANELWRIGHT_DEV_SERVER_URL
constexpr const char* kDevServerUrl = PANELWRIGHT_DEV_SERVER_URL;
#else
constexpr const char* kDevServerUrl = "";
#endif

// Registers the library's application on the session bus. When a program already runs on the
// same library, asks it to bring its window to the front and ends this one. Without a session
// bus every start runs on its own.
GApplication* claim_library(const AppContext& context) {
  const auto home = context.environment.find("HOME");
  const std::string id =
      application_id(context.dirs.app_data_dir, home != context.environment.end() ? home->second : std::string());
  GApplication* app = G_APPLICATION(gtk_application_new(id.c_str(), G_APPLICATION_DEFAULT_FLAGS));
  if (!g_application_register(app, nullptr, nullptr) || !g_application_get_is_remote(app)) return app;
  g_application_activate(app);
  if (GDBusConnection* bus = g_application_get_dbus_connection(app))
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  _exit(0);
}

}  // namespace

Result<AppContext> build_app_context() {
  AppContext context = TRY(process_app_context());
  context.mangadex_api_base_url = mangadex_api_base_url(context.environment);
  return context;
}

Status run_on_context_thread(const std::function<void()>& job) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int error = pthread_attr_setstacksize(&attributes, kContextStackSize);
  pthread_t thread{};
  if (error == 0) error = pthread_create(&thread, &attributes, &run_job, const_cast<std::function<void()>*>(&job));
  pthread_attr_destroy(&attributes);
  if (error != 0) return fail(std::string("unable to create thread with 8MiB stack: ") + std::strerror(error));
  pthread_setname_np(thread, "app-context");
  pthread_join(thread, nullptr);
  return ok();
}

void run_application() {
  keep_freed_heap_memory();
  Result<AppContext> context = fail("the context thread ended without a context");
  auto started = run_on_context_thread([&] {
    try {
      context = build_app_context();
    } catch (const std::exception& error) {
      context = fail(error.what());
    }
  });
  if (!started) exit_with(started.error());
  if (!context) exit_with("the application context failed during creation: " + context.error());

  if (!gtk_init_check(nullptr, nullptr)) exit_with("error while running Panelwright: cannot open the display");
  GApplication* library = claim_library(*context);
  ShellOptions options;
  options.assets = asset_table();
  options.webview_dir = context->dirs.app_data_dir / "webview";
  options.automation = automation_mode(context->environment);
  options.dev_server_url = kDevServerUrl;
  auto shell = open_web_shell(options, CommandContext{std::move(*context), nullptr});
  if (!shell) exit_with("error while running Panelwright: " + shell.error());
  g_signal_connect(library, "activate",
                   G_CALLBACK(+[](GApplication*, gpointer window) { gtk_window_present(GTK_WINDOW(window)); }),
                   (*shell)->window());
  gtk_main();
  _exit(0);
}

}  // namespace pw::shell
