// The page side of the bridge, as text: the message a page posts to "ipc"
// ({cmd, args}), the one origin whose messages are answered and whose pages may load, and
// the script that hands an event to the page's dispatcher.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json_value.hpp"
#include "core/result.hpp"

namespace pw::shell {

inline constexpr std::string_view kAppOrigin = "app://localhost/";
inline constexpr std::string_view kStartPage = "app://localhost/index.html";

// What the app's pages may load: their own scripts, styles, fonts and images, images from blob:
// and data: URLs, and inline style attributes; no inline or evaluated script, no frames,
// plug-ins or forms. With no frame of another origin, every message comes from the app.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' blob: data:; "
    "font-src 'self'; connect-src 'self' blob: data:; frame-src 'none'; object-src 'none'; base-uri 'none'; "
    "form-action 'none'; frame-ancestors 'none'";

struct BridgeMessage {
  std::string cmd;
  json::Value args;  // an object; null when the page sent none
};

// Reads the JSON text of a posted message.
Result<BridgeMessage> parse_bridge_message(std::string_view message_json);

// True for a page of the compiled-in front end.
bool is_app_page(std::string_view uri);

// Whether the view may go to `uri`: a page of the app, or of `dev_server_origin` when a
// development build names one.
bool navigation_allowed(std::string_view uri, std::string_view dev_server_origin = {});

// `window.__panelwrightEvent?.("<name>", <payload>)`, the payload being JSON text.
std::string event_script(std::string_view name, std::string_view payload_json);

// Late replies. WebKit builds a reply's value in a JavaScript context of its own that it may
// drop while a command runs, so only a reply given inside the message's callback carries a
// value. An asynchronous command is answered there with {"<kPendingReplyKey>": id}; its result
// follows after every event sent before it, as the script reply_script(id, ...) or, when large,
// through kLateReplyFunctionBody. The page script
// kPageBridgeScript, run before the app's own scripts, keeps postMessage's promise open until
// that result comes and settles it as an immediate reply would: the value, or an Error with
// the command's error text.
inline constexpr std::string_view kPendingReplyKey = "__panelwrightPending";
std::string pending_reply_json(std::uint64_t id);
// `window.__panelwrightReply?.(id, true, <value>)` or `(id, false, "<error text>")`.
std::string reply_script(std::uint64_t id, const Result<std::string>& reply_json);
extern const std::string_view kPageBridgeScript;
// The same settling as the body of a function of `id`, `ok` and `reply`: with ok 1, the reply's
// JSON text; with 2, the text of a reply that is a string, given as it stands (see
// unescaped_json_string); with 0, the error text. One unchanging function: WebKit keeps a script
// compiled, with its text, after it ran, and a page image's reply runs to megabytes.
inline constexpr std::string_view kLateReplyFunctionBody =
    "window.__panelwrightReply?.(id, ok !== 0, ok === 1 ? JSON.parse(reply) : reply);";
// The characters of `reply_json` when it is a JSON string with no escape in it, which is then
// its value as it stands. A page image's data URL is one: the page takes it without parsing a
// copy of megabytes. Nothing for any other JSON.
std::optional<std::string_view> unescaped_json_string(std::string_view reply_json);

}  // namespace pw::shell
