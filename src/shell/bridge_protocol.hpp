// The page side of the bridge, as text: the message a page posts to "ipc"
// ({cmd, args}), the one origin whose messages are answered and whose pages may load, and
// the script that hands an event to the page's dispatcher.
#pragma once

#include <string>
#include <string_view>

#include "core/json_value.hpp"
#include "core/result.hpp"

namespace pw::shell {

inline constexpr std::string_view kAppOrigin = "app://localhost/";
inline constexpr std::string_view kStartPage = "app://localhost/index.html";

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

}  // namespace pw::shell
