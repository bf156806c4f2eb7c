#include "shell/web_shell.hpp"

#include <unistd.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/json_record.hpp"
#include "core/text.hpp"
#include "shell/bridge_protocol.hpp"
#include "shell/command_handler.hpp"
#include "shell/gtk_file_chooser.hpp"
#include "shell/main_thread_queue.hpp"

namespace pw::shell {
namespace {

constexpr const char* kTitle = "Panelwright";
constexpr int kWidth = 1366, kHeight = 768, kMinWidth = 960, kMinHeight = 640;

// Closing the window ends the process at once: every command has written its results
// before replying, and a command still running ends with the process.
[[noreturn]] void quit_now() { _exit(0); }

// A reply waiting for its command; owned by the main thread until it is sent.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
};

void send_reply(PendingReply* pending, const CommandReply& result) {
  if (result) {
    JSCValue* value = jsc_value_new_from_json(pending->context, result->c_str());
    if (value != nullptr) {
      webkit_script_message_reply_return_value(pending->reply, value);
      g_object_unref(value);
    } else {
      webkit_script_message_reply_return_error_message(pending->reply, "The command's reply is not valid JSON");
    }
  } else {
    webkit_script_message_reply_return_error_message(pending->reply, lossy_utf8(result.error()).c_str());
  }
  webkit_script_message_reply_unref(pending->reply);
  g_object_unref(pending->context);
  delete pending;
}

class Shell final : public WebShell {
 public:
  Shell(const ShellOptions& options, CommandContext context) : options_(options) {
    create_window();
    create_view();
    context.app.events = events();
    context.file_chooser = std::make_shared<GtkImageFileChooser>(queue_, GTK_WINDOW(window_));
    handler_ = std::make_unique<CommandHandler>(std::make_shared<const CommandContext>(std::move(context)));
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    const std::string start = options_.dev_server_url.empty() ? std::string(kStartPage) : options_.dev_server_url;
    webkit_web_view_load_uri(view_, start.c_str());
    gtk_widget_show_all(window_);
    gtk_widget_grab_focus(GTK_WIDGET(view_));
  }

  GtkWindow* window() const override { return GTK_WINDOW(window_); }

  EventSink events() override {
    return [this](const std::string& name, const json::Json& payload) {
      try {
        std::string script = event_script(name, json::dump_compact(payload));
        queue_.post([this, script = std::move(script)] {
          webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
        });
      } catch (...) {
        // An event that cannot be sent is dropped.
      }
    };
  }

 private:
  void create_window() {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), kTitle);
    gtk_window_set_default_size(GTK_WINDOW(window_), kWidth, kHeight);
    GdkGeometry hints{};
    hints.min_width = kMinWidth;
    hints.min_height = kMinHeight;
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
    g_signal_connect(window_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean {
                       quit_now();
                     }), nullptr);
    GtkAccelGroup* accelerators = gtk_accel_group_new();
    gtk_accel_group_connect(accelerators, GDK_KEY_q, GDK_CONTROL_MASK, GtkAccelFlags(0),
                            g_cclosure_new(G_CALLBACK(+[]() -> gboolean { quit_now(); }), nullptr, nullptr));
    gtk_window_add_accel_group(GTK_WINDOW(window_), accelerators);
  }

  void create_view() {
    const std::string data_dir = (options_.webview_dir / "data").string();
    const std::string cache_dir = (options_.webview_dir / "cache").string();
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
    WebKitWebContext* web_context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    webkit_web_context_register_uri_scheme(web_context, "app", &Shell::on_app_request, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "app");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");
    if (options_.automation) {
      webkit_web_context_set_automation_allowed(web_context, TRUE);
      g_signal_connect(web_context, "automation-started", G_CALLBACK(&Shell::on_automation_started), this);
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "ipc", nullptr);
    g_signal_connect(content, "script-message-with-reply-received::ipc", G_CALLBACK(&Shell::on_ipc_message), this);

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager",
                                         content, "settings", settings, "is-controlled-by-automation",
                                         gboolean(options_.automation), nullptr));
    g_object_unref(settings);
    g_object_unref(content);
    g_object_unref(web_context);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(&Shell::on_decide_policy), this);
    g_signal_connect(view_, "close", G_CALLBACK(+[](WebKitWebView*, gpointer) { quit_now(); }), nullptr);
  }

  bool page_is_app() const {
    const char* uri = webkit_web_view_get_uri(view_);
    return uri != nullptr && navigation_allowed(uri, options_.dev_server_url);
  }

  // ---- the `app` scheme: exact lookup in the compiled-in table ----

  static void on_app_request(WebKitURISchemeRequest* request, gpointer self) {
    const Shell& shell = *static_cast<Shell*>(self);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* path = webkit_uri_scheme_request_get_path(request);
    const Asset* asset =
        (uri != nullptr && path != nullptr && is_app_page(uri)) ? find_asset(shell.options_.assets, path) : nullptr;
    auto bytes = asset ? decompress_asset(*asset) : Result<std::string>(fail("Not found"));
    if (bytes) finish_request(request, 200, std::string(asset->mime_type), std::move(*bytes));
    else finish_request(request, 404, "text/plain", "Not found");
  }

  static void finish_request(WebKitURISchemeRequest* request, int status, const std::string& mime_type,
                             std::string body) {
    auto* owner = new std::string(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func(owner->data(), owner->size(),
                                               [](gpointer owned) { delete static_cast<std::string*>(owned); }, owner);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, gint64(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, guint(status), nullptr);
    webkit_uri_scheme_response_set_content_type(response, mime_type.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
  }

  // ---- the bridge ----

  static gboolean on_ipc_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                 gpointer self) {
    static_cast<Shell*>(self)->take_message(value, reply);
    return TRUE;
  }

  void take_message(JSCValue* value, WebKitScriptMessageReply* reply) noexcept {
    auto* pending = new PendingReply{webkit_script_message_reply_ref(reply),
                                     JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))};
    try {
      if (!page_is_app()) return send_reply(pending, fail("Commands are answered only for the app's own page"));
      char* text = jsc_value_to_json(value, 0);
      auto message = parse_bridge_message(text != nullptr ? text : "null");
      g_free(text);
      if (!message) return send_reply(pending, fail(message.error()));
      const std::string name = message->cmd;
      Invocation invocation{message->cmd, std::move(message->args), reply_channel(pending)};
      if (!handler_->handle(std::move(invocation))) send_reply(pending, fail(command_not_found(name)));
    } catch (...) {
      send_reply(pending, fail("The command could not be taken"));
    }
  }

  // Replies from the main thread go out at once, after whatever was posted before them;
  // replies from workers go through the queue.
  ReplyChannel reply_channel(PendingReply* pending) {
    return [this, pending](CommandReply result) {
      if (g_main_context_is_owner(g_main_context_default())) {
        queue_.drain();
        send_reply(pending, result);
      } else {
        queue_.post([pending, result = std::move(result)] { send_reply(pending, result); });
      }
    };
  }

  // ---- navigation: the view never leaves the app ----

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri != nullptr && navigation_allowed(uri, static_cast<Shell*>(self)->options_.dev_server_url)) {
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    return TRUE;
  }

  // ---- automation: WebKitWebDriver drives the one real view ----

  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, kTitle);
    webkit_application_info_set_version(info, 0, 1, 3);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(+[](WebKitAutomationSession*, gpointer shell) {
                       return static_cast<Shell*>(shell)->view_;
                     }), self);
  }

  ShellOptions options_;
  MainThreadQueue queue_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::unique_ptr<CommandHandler> handler_;
};

}  // namespace

Result<std::unique_ptr<WebShell>> open_web_shell(const ShellOptions& options, CommandContext context) {
  try {
    return std::unique_ptr<WebShell>(std::make_unique<Shell>(options, std::move(context)));
  } catch (const std::exception& error) {
    return fail(error.what());
  }
}

}  // namespace pw::shell
