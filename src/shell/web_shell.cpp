/*
 * Hosts the front end in one WebKit view and carries messages between the page and the command
 * handler. A page message enters at on_ipc_message, and take_message passes it to the handler. The
 * result goes back either as WebKit's direct reply or, once the callback is over, as a late reply
 * under the call's id. Events and late replies share one main-thread queue, which keeps them in
 * posting order. Requests for the `app` scheme are answered from the asset table, and the
 * navigation policy decides which pages the view may load.
 */
#include "shell/web_shell.hpp"

#include <unistd.h>

#include <cstdint>
#include <memory>
#include <optional>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/json_record.hpp"
#include "core/text.hpp"
#include "shell/bridge_protocol.hpp"
#include "shell/command_handler.hpp"
#include "shell/context_menu.hpp"
#include "shell/gpu_presence.hpp"
#include "shell/gtk_file_chooser.hpp"
#include "shell/main_thread_queue.hpp"
#include "shell/window_icon.hpp"

namespace pw::shell {
namespace {

constexpr const char* kTitle = "Panelwright";
constexpr int kWidth = 1366, kHeight = 768, kMinWidth = 960, kMinHeight = 640;

// Closing the window ends the process at once: every command has written its results
// before replying, and a command still running ends with the process.
[[noreturn]] void quit_now() { _exit(0); }

// Answers a message inside its callback, in the message's own context, which WebKit keeps
// alive only until the callback returns.
void send_reply(JSCContext* context, WebKitScriptMessageReply* reply, const CommandReply& result) {
  if (result) {
    JSCValue* value = jsc_value_new_from_json(context, result->c_str());
    if (value != nullptr) {
      webkit_script_message_reply_return_value(reply, value);
      g_object_unref(value);
    } else {
      // A failed parse leaves its exception on the page's context, so it is cleared and the page
      // gets an ordinary error reply instead.
      jsc_context_clear_exception(context);
      webkit_script_message_reply_return_error_message(reply, "The command's reply is not valid JSON");
    }
  } else {
    // Error text may hold bytes that are not UTF-8, while WebKit takes the message as UTF-8.
    webkit_script_message_reply_return_error_message(reply, lossy_utf8(result.error()).c_str());
  }
}

// One command in flight. `answer` holds a reply given while the message's callback runs;
// after the callback the result goes to the page by script under `id`.
struct Call {
  // Goes to the page twice, in the pending reply and with the late result, so that the two can be
  // matched.
  std::uint64_t id = 0;
  bool in_callback = true;  // main thread only
  std::optional<CommandReply> answer;
};

// Signal handlers, the scheme callback and queued work carry a bare pointer to this object, so it
// must stay at one address and outlive them.
class Shell final : public WebShell {
 public:
  // The order matters. The file chooser needs the window, and the context must be complete before
  // it is frozen as shared const data for the handler. The handler in turn must exist before the
  // page loads, because take_message uses it without a null check.
  Shell(const ShellOptions& options, CommandContext context) : options_(options) {
    create_window();
    create_view();
    context.app.events = events();
    context.file_chooser = std::make_shared<GtkImageFileChooser>(queue_, GTK_WINDOW(window_));
    handler_ = std::make_unique<CommandHandler>(std::make_shared<const CommandContext>(std::move(context)));
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    // An empty dev_server_url selects the compiled-in start page.
    const std::string start = options_.dev_server_url.empty() ? std::string(kStartPage) : options_.dev_server_url;
    webkit_web_view_load_uri(view_, start.c_str());
    gtk_widget_show_all(window_);
    gtk_widget_grab_focus(GTK_WIDGET(view_));
  }

  GtkWindow* window() const override { return GTK_WINDOW(window_); }

  EventSink events() override {
    // The script is built on the calling thread, so `payload` need not outlive the call and only a
    // finished string crosses to the main thread.
    return [this](const std::string& name, const json::Json& payload) {
      try {
        std::string script = event_script(name, json::dump_compact(payload));
        queue_.post([this, script = std::move(script)] { run_script(script); });
      } catch (...) {
        // An event that cannot be sent is dropped.
      }
    };
  }

 private:
  void create_window() {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), kTitle);
    set_window_icon(GTK_WINDOW(window_));
    gtk_window_set_default_size(GTK_WINDOW(window_), kWidth, kHeight);
    GdkGeometry hints{};
    hints.min_width = kMinWidth;
    hints.min_height = kMinHeight;
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
    // quit_now does not return, so the handler yields no value and GTK's own destruction of the
    // window is not reached.
    g_signal_connect(window_, "delete-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean { quit_now(); }), nullptr);
    GtkAccelGroup* accelerators = gtk_accel_group_new();
    gtk_accel_group_connect(accelerators, GDK_KEY_q, GDK_CONTROL_MASK, GtkAccelFlags(0),
                            g_cclosure_new(G_CALLBACK(+[]() -> gboolean { quit_now(); }), nullptr, nullptr));
    gtk_window_add_accel_group(GTK_WINDOW(window_), accelerators);
  }

  // Builds the web context, content manager and settings first, because the view takes them at
  // construction. The scheme and the bridge script are in place before the constructor loads the
  // first page.
  void create_view() {
    const std::string data_dir = (options_.webview_dir / "data").string();
    const std::string cache_dir = (options_.webview_dir / "cache").string();
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
    WebKitWebContext* web_context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    // The app's own assets are compiled in and its pages are shown one at a time: a page image
    // left behind is dropped with its decoded pixels rather than kept in a browser-sized cache.
    webkit_web_context_set_cache_model(web_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_web_context_register_uri_scheme(web_context, "app", &Shell::on_app_request, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    // Marking the scheme secure keeps its pages from being treated as insecure content; enabling
    // CORS lets cross-origin requests be made to it.
    webkit_security_manager_register_uri_scheme_as_secure(security, "app");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");
    // Automation is switched on in two places, on the context here and on the view at its
    // construction; a session needs both.
    if (options_.automation) {
      webkit_web_context_set_automation_allowed(web_context, TRUE);
      g_signal_connect(web_context, "automation-started", G_CALLBACK(&Shell::on_automation_started), this);
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "ipc", nullptr);
    // Injected at document start so that the bridge exists before the page's own scripts run, and
    // into the top frame only, so embedded frames do not receive it.
    WebKitUserScript* bridge =
        webkit_user_script_new(std::string(kPageBridgeScript).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, bridge);
    webkit_user_script_unref(bridge);
    // The part after `::` must equal the name registered above, or the messages do not reach this
    // handler.
    g_signal_connect(content, "script-message-with-reply-received::ipc", G_CALLBACK(&Shell::on_ipc_message), this);

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    if (!gpu_render_node_present()) {
      webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager",
                                         content, "settings", settings, "is-controlled-by-automation",
                                         gboolean(options_.automation), nullptr));
    // The view holds its own references to these three, so the ones made here are dropped.
    g_object_unref(settings);
    g_object_unref(content);
    g_object_unref(web_context);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(&Shell::on_decide_policy), this);
    // Returning true suppresses the menu, hence the negation: when only separators are left,
    // remove_navigation_items gives false, the handler returns true and nothing pops up.
    g_signal_connect(view_, "context-menu",
                     G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                                    gpointer) -> gboolean { return !remove_navigation_items(menu); }),
                     nullptr);
    g_signal_connect(view_, "close", G_CALLBACK(+[](WebKitWebView*, gpointer) { quit_now(); }), nullptr);
  }

  // Judges the address the view has at this moment; null, as before any load, counts as not the
  // app. It uses the same test as on_decide_policy, so a change to navigation_allowed alters both
  // where the view may go and which pages may send commands.
  bool page_is_app() const {
    const char* uri = webkit_web_view_get_uri(view_);
    return uri != nullptr && navigation_allowed(uri, options_.dev_server_url);
  }

  // ---- the `app` scheme: exact lookup in the compiled-in table ----

  static void on_app_request(WebKitURISchemeRequest* request, gpointer self) {
    const Shell& shell = *static_cast<Shell*>(self);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* path = webkit_uri_scheme_request_get_path(request);
    // The full address must pass is_app_page before its path alone is looked up. An unknown path
    // and an asset that fails to decompress both end in the same 404.
    const Asset* asset =
        (uri != nullptr && path != nullptr && is_app_page(uri)) ? find_asset(shell.options_.assets, path) : nullptr;
    auto bytes = asset ? decompress_asset(*asset) : Result<std::string>(fail("Not found"));
    if (bytes) finish_request(request, 200, std::string(asset->mime_type), std::move(*bytes));
    else finish_request(request, 404, "text/plain", "Not found");
  }

  static void finish_request(WebKitURISchemeRequest* request, int status, const std::string& mime_type,
                             std::string body) {
    // The body moves to the heap and the GBytes points into it, because WebKit may read the stream
    // after this function has returned. The string is deleted with the last reference to the
    // bytes, so the content is not copied again.
    auto* owner = new std::string(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func(
        owner->data(), owner->size(), [](gpointer owned) { delete static_cast<std::string*>(owned); }, owner);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, gint64(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, guint(status), nullptr);
    webkit_uri_scheme_response_set_content_type(response, mime_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // Set on the 404 reply as well, since both outcomes pass through here.
    soup_message_headers_append(headers, "Content-Security-Policy", std::string(kContentSecurityPolicy).c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
  }

  // ---- the bridge ----

  static gboolean on_ipc_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                 gpointer self) {
    static_cast<Shell*>(self)->take_message(value, reply);
    // Tells WebKit that the reply object is taken care of here.
    return TRUE;
  }

  // Called from a C callback, so no exception may leave it; a failure inside the try block becomes
  // an error reply. The handler may answer during handle() or later from another thread, and
  // reply_channel tells the two cases apart.
  void take_message(JSCValue* value, WebKitScriptMessageReply* reply) noexcept {
    JSCContext* context = jsc_value_get_context(value);  // alive until this returns
    const auto answer = [&](const CommandReply& result) { send_reply(context, reply, result); };
    try {
      if (!page_is_app()) return answer(fail("Commands are answered only for the app's own page"));
      // The text is null for a value with no JSON form, such as undefined; the parser then gets
      // "null" instead of a null pointer.
      char* text = jsc_value_to_json(value, 0);
      auto message = parse_bridge_message(text != nullptr ? text : "null");
      g_free(text);
      if (!message) return answer(fail(message.error()));
      const std::string name = message->cmd;
      auto call = std::make_shared<Call>();
      call->id = ++last_call_id_;
      Invocation invocation{message->cmd, std::move(message->args), reply_channel(call)};
      if (!handler_->handle(std::move(invocation))) return answer(fail(command_not_found(name)));
      // From here on, a reply given on the main thread is queued like a worker's, because this
      // callback's own answer is about to be sent.
      call->in_callback = false;
      // If call 7 was answered within handle(), its result goes out now. Otherwise the page gets
      // pending_reply_json(7) and later the result through send_late_reply(7, ...). A worker that
      // finishes early only posts to the queue, which the main loop reaches after this callback.
      answer(call->answer ? *call->answer : CommandReply(pending_reply_json(call->id)));
    } catch (...) {
      answer(fail("The command could not be taken"));
    }
  }

  // A reply given on the main thread during the message's callback is kept for the callback to
  // send, after whatever was posted before it; any other goes to the page through the queue,
  // after the events sent before it.
  ReplyChannel reply_channel(const std::shared_ptr<Call>& call) {
    return [this, call](CommandReply result) {
      // The thread test comes first so that `in_callback` is read on the main thread alone; that
      // is why a plain bool is enough.
      if (g_main_context_is_owner(g_main_context_default()) && call->in_callback) {
        queue_.drain();
        call->answer = std::move(result);
        return;
      }
      queue_.post([this, id = call->id, result = std::move(result)] { send_late_reply(id, result); });
    };
  }

  // A large reply's text goes to the page as an argument of kLateReplyFunctionBody, not inside a
  // script of its own, which WebKit would keep compiled with its text; a string without escapes
  // goes as the string itself, so the page makes no parsed copy. A small one goes as a script,
  // which is quicker.
  void send_late_reply(std::uint64_t id, const CommandReply& result) {
    constexpr std::size_t kLargeReplyBytes = 64 * 1024;
    const std::string& text = result ? *result : result.error();
    // The limit is 65536 bytes: a text of 65535 goes as a script, one of 65536 as an argument. A
    // GVariant string must be valid UTF-8, so other text takes the script route whatever its size.
    // With a length given, the check also refuses an embedded NUL, which would cut the text short
    // at c_str().
    if (text.size() < kLargeReplyBytes || !g_utf8_validate(text.data(), gssize(text.size()), nullptr)) {
      return run_script(reply_script(id, result));
    }
    // Tried for successes only, since error text is not JSON.
    const auto plain = result ? unescaped_json_string(text) : std::nullopt;
    GVariantBuilder arguments;
    g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&arguments, "{sv}", "id", g_variant_new_double(double(id)));
    // The code tells the page how to read `reply`: 2 is the finished string, 1 is JSON text still
    // to be parsed, 0 is an error message. Both numbers travel as doubles, the number type of
    // JavaScript, which holds ids exactly up to 2^53.
    g_variant_builder_add(&arguments, "{sv}", "ok", g_variant_new_double(plain ? 2 : result ? 1 : 0));
    // `plain` is copied by pointer and size into a new terminated string, which the variant then
    // owns and frees.
    g_variant_builder_add(&arguments, "{sv}", "reply",
                          plain ? g_variant_new_take_string(g_strndup(plain->data(), plain->size()))
                                : g_variant_new_string(text.c_str()));
    // Held here as well: whether the call sinks a floating argument is not promised.
    GVariant* argument_dict = g_variant_ref_sink(g_variant_builder_end(&arguments));
    webkit_web_view_call_async_javascript_function(view_, kLateReplyFunctionBody.data(),
                                                   gssize(kLateReplyFunctionBody.size()), argument_dict, nullptr,
                                                   nullptr, nullptr, nullptr, nullptr);
    g_variant_unref(argument_dict);
  }

  // Main thread only; other threads come here through `queue_`. The -1 means the script ends at
  // its NUL, and with no callback given, its result and errors are not reported.
  void run_script(const std::string& script) {
    webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  }

  // ---- navigation: the view never leaves the app ----

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self) {
    // False leaves the decision about responses to WebKit's default handling.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    // Links and scripts that ask for a new window are refused whatever their address, even one
    // that navigation_allowed would accept.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    // With responses and new windows dealt with above, the decision is a navigation one, which
    // this cast relies on.
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri != nullptr && navigation_allowed(uri, static_cast<Shell*>(self)->options_.dev_server_url)) {
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    // True means the decision has been made, so WebKit's default does not run.
    return TRUE;
  }

  // ---- automation: WebKitWebDriver drives the one real view ----

  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, kTitle);
    webkit_application_info_set_version(info, 0, 1, 3);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    // The driver's request for a view is answered with the existing one, so the session acts on
    // the page the window shows. `view_` is read when the signal fires, not when it is connected.
    g_signal_connect(
        session, "create-web-view",
        G_CALLBACK(+[](WebKitAutomationSession*, gpointer shell) { return static_cast<Shell*>(shell)->view_; }), self);
  }

  // A copy, because callbacks read it long after the constructor. Its `assets` is still only a
  // span, so the table behind it must outlive the shell.
  ShellOptions options_;
  std::uint64_t last_call_id_ = 0;  // main thread only
  MainThreadQueue queue_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  // Declared last and so destroyed first, while the queue and the view that its replies go through
  // are still there.
  std::unique_ptr<CommandHandler> handler_;
};

}  // namespace

// A constructor cannot return a Result, so a std::exception thrown while the shell is built
// becomes the error text here.
Result<std::unique_ptr<WebShell>> open_web_shell(const ShellOptions& options, CommandContext context) {
  try {
    return std::unique_ptr<WebShell>(std::make_unique<Shell>(options, std::move(context)));
  } catch (const std::exception& error) {
    return fail(error.what());
  }
}

}  // namespace pw::shell
