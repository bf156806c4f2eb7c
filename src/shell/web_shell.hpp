// The window "Panelwright" with its web view: the compiled-in front end served through the
// `app` scheme, the "ipc" message handler with reply that feeds the command handler, events
// to the page, local storage kept under the app-data folder, and, in automation mode only,
// the view handed to WebKitWebDriver. Everything here runs on the main thread.
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "core/result.hpp"
#include "shell/asset_table.hpp"
#include "shell/command_context.hpp"

typedef struct _GtkWindow GtkWindow;

namespace pw::shell {

struct ShellOptions {
  std::span<const Asset> assets;
  std::filesystem::path webview_dir;  // local storage and caches of the web view
  bool automation = false;
  std::string dev_server_url;  // a development build's front end instead of the compiled-in one
};

class WebShell {
 public:
  virtual ~WebShell() = default;
  virtual GtkWindow* window() const = 0;
  // Sends an event to the page; callable from any thread.
  virtual EventSink events() = 0;
};

// Opens the window and starts loading the front end; needs GTK initialised. The context's
// event sink and file chooser are filled in with the window's own.
Result<std::unique_ptr<WebShell>> open_web_shell(const ShellOptions& options, CommandContext context);

}  // namespace pw::shell
