#include "shell/bridge_protocol.hpp"

#include "core/json_record.hpp"

namespace pw::shell {
namespace {

// U+2028 and U+2029 end a line in older script parsers; as escapes they are the same text.
std::string script_safe(std::string_view json_text) {
  std::string out;
  out.reserve(json_text.size());
  for (std::size_t i = 0; i < json_text.size(); ++i) {
    if (json_text.compare(i, 3, "\xE2\x80\xA8") == 0 || json_text.compare(i, 3, "\xE2\x80\xA9") == 0) {
      out += json_text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += json_text[i];
    }
  }
  return out;
}

}  // namespace

Result<BridgeMessage> parse_bridge_message(std::string_view message_json) {
  auto value = json::parse(message_json);
  if (!value) return fail("Invalid command message: " + value.error());
  const json::Value* cmd = value->is_object() ? value->find("cmd") : nullptr;
  if (cmd == nullptr || !cmd->is_string()) return fail("Invalid command message: no command name");
  BridgeMessage message{std::string(cmd->string()), {}};
  if (const json::Value* args = value->find("args")) message.args = *args;
  return message;
}

bool is_app_page(std::string_view uri) { return uri.starts_with(kAppOrigin); }

bool navigation_allowed(std::string_view uri, std::string_view dev_server_origin) {
  if (is_app_page(uri)) return true;
  if (dev_server_origin.empty() || !uri.starts_with(dev_server_origin)) return false;
  // The origin must end there: "http://localhost:5173@elsewhere/" is another host.
  const std::string_view rest = uri.substr(dev_server_origin.size());
  return rest.empty() || rest.front() == '/' || dev_server_origin.ends_with('/');
}

std::string pending_reply_json(std::uint64_t id) {
  return "{" + json::dump_compact(json::text_json(kPendingReplyKey)) + ":" + std::to_string(id) + "}";
}

std::optional<std::string_view> unescaped_json_string(std::string_view reply_json) {
  if (reply_json.size() < 2 || reply_json.front() != '"' || reply_json.back() != '"') return std::nullopt;
  const std::string_view text = reply_json.substr(1, reply_json.size() - 2);
  // Valid JSON has no raw quote or control character inside a string: with no backslash either,
  // the text is the value.
  if (text.find_first_of("\\\"") != std::string_view::npos) return std::nullopt;
  return text;
}

std::string reply_script(std::uint64_t id, const Result<std::string>& reply_json) {
  const std::string outcome = reply_json
                                  ? "true, " + script_safe(*reply_json)
                                  : "false, " + script_safe(json::dump_compact(json::text_json(reply_json.error())));
  return "window.__panelwrightReply?.(" + std::to_string(id) + ", " + outcome + ");";
}

extern const std::string_view kPageBridgeScript = R"js((() => {
  const handler = window.webkit?.messageHandlers?.ipc;
  if (!handler || window.__panelwrightReply) return;
  const post = handler.postMessage.bind(handler);
  const waiting = new Map();
  const arrived = new Map();
  const settle = (id, ok, value) => {
    const waiter = waiting.get(id);
    if (!waiter) return void arrived.set(id, [ok, value]);
    waiting.delete(id);
    if (ok) waiter.resolve(value);
    else waiter.reject(new Error(value));
  };
  Object.defineProperty(window, "__panelwrightReply", { value: settle });
  handler.postMessage = async (message) => {
    const answer = await post(message);
    const id = answer !== null && typeof answer === "object" ? answer.__panelwrightPending : undefined;
    if (typeof id !== "number") return answer;
    return new Promise((resolve, reject) => {
      waiting.set(id, { resolve, reject });
      if (arrived.has(id)) {
        const [ok, value] = arrived.get(id);
        arrived.delete(id);
        settle(id, ok, value);
      }
    });
  };
})();
)js";

std::string event_script(std::string_view name, std::string_view payload_json) {
  return "window.__panelwrightEvent?.(" + script_safe(json::dump_compact(json::text_json(name))) + ", " +
         script_safe(payload_json) + ");";
}

}  // namespace pw::shell
