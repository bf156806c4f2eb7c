// A fake Gemini REST API on 127.0.0.1 speaking the JSON of `models/{model}:generateContent`.
//
//   FakeGeminiServer server;                       // answers in echo mode by default
//   server.push(GeminiReply::error(400, "Bad thinking budget", "INVALID_ARGUMENT"));
//   config.base_url = server.base_url();           // "http://127.0.0.1:PORT/v1beta"
//   ... server.requests()[0].json["generationConfig"] ...
//
// Each request takes the next queued reply; with the queue empty it gets the default reply
// (echo mode unless changed). Every request is recorded. Echo mode answers each "bNNN: text"
// line of the request's text parts with "bNNN: [Target] text", where Target is the prompt's
// "Target language:" (or "echo" without one).
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace pw::fakes {

struct GeminiRecordedRequest {
  std::string method;
  std::string version;  // "HTTP/1.1"
  std::string path;     // without the query string
  std::string target;   // as requested, query string included
  std::string model;    // from ".../models/{model}:generateContent", empty when the path differs
  std::string api_key_header;
  std::string content_type;
  std::string user_agent;
  std::string body;
  nlohmann::ordered_json json;  // the parsed body, null when it is not JSON

  // The text of every part of `contents`, in order, joined by line feeds.
  std::string prompt_text() const {
    std::string out;
    if (!json.is_object() || !json.contains("contents")) return out;
    for (const auto& content : json["contents"]) {
      if (!content.contains("parts")) continue;
      for (const auto& part : content["parts"]) {
        if (!part.contains("text") || !part["text"].is_string()) continue;
        if (!out.empty()) out += '\n';
        out += part["text"].get<std::string>();
      }
    }
    return out;
  }
};

// Translates one "id: text" line of the prompt in echo mode.
using EchoTranslator =
    std::function<std::string(const std::string& id, const std::string& text, const std::string& target_language)>;

struct GeminiReply {
  enum class Kind {
    Fixed,               // `status`, `content_type` and `body` as given
    Echo,                // answers the prompt's block lines
    StallBeforeHeaders,  // sends nothing until the client gives up (or the server stops)
    StallAfterHeaders,   // sends status and headers, then nothing
    CloseMidBody,        // sends headers and half of `body`, then closes the connection
  };
  Kind kind = Kind::Fixed;
  int status = 200;
  std::string content_type = "application/json; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // extra reply headers
  // Echo mode.
  EchoTranslator translate;
  std::set<std::string> skip_ids;  // left out of the echo answer
  nlohmann::ordered_json usage = {{"promptTokenCount", 10}, {"candidatesTokenCount", 5}, {"totalTokenCount", 15}};

  // 200 with one candidate whose parts are the given texts, and the usage report (null: none).
  static GeminiReply text(const std::string& text, nlohmann::ordered_json usage = nullptr) {
    return parts({nlohmann::ordered_json{{"text", text}}}, std::move(usage));
  }
  static GeminiReply parts(std::vector<nlohmann::ordered_json> parts, nlohmann::ordered_json usage = nullptr,
                           const std::string& finish_reason = "STOP") {
    nlohmann::ordered_json reply{
        {"candidates", nlohmann::ordered_json::array({nlohmann::ordered_json{
                           {"content", {{"parts", parts}, {"role", "model"}}}, {"finishReason", finish_reason}}})}};
    if (!usage.is_null()) reply["usageMetadata"] = std::move(usage);
    reply["modelVersion"] = "fake-gemini";
    return json(200, reply);
  }
  // A JSON body of any shape.
  static GeminiReply json(int status, const nlohmann::ordered_json& body) {
    return GeminiReply{.status = status, .body = body.dump()};
  }
  // {"error":{"code":status,"message":...,"status":...}}
  static GeminiReply error(int status, const std::string& message, const std::string& status_text) {
    return json(status, {{"error", {{"code", status}, {"message", message}, {"status", status_text}}}});
  }
  static GeminiReply raw(int status, std::string body, std::string content_type = "text/plain") {
    return GeminiReply{.status = status, .content_type = std::move(content_type), .body = std::move(body)};
  }
  static GeminiReply html(int status = 200) {
    return raw(status, "<!DOCTYPE html>\n<html><head><title>Error</title></head><body>Gateway</body></html>\n",
               "text/html; charset=utf-8");
  }
  // No candidates at all: the prompt was blocked.
  static GeminiReply blocked(const std::string& reason = "SAFETY") {
    return json(200, {{"promptFeedback", {{"blockReason", reason}}},
                      {"usageMetadata", {{"promptTokenCount", 7}, {"totalTokenCount", 7}}}});
  }
  // One candidate with a finish reason and no parts.
  static GeminiReply finished_without_parts(const std::string& finish_reason = "SAFETY") {
    return json(200, {{"candidates", nlohmann::ordered_json::array({nlohmann::ordered_json{
                                         {"content", {{"role", "model"}}}, {"finishReason", finish_reason}}})}});
  }
  static GeminiReply echo(EchoTranslator translate = nullptr, std::set<std::string> skip_ids = {}) {
    GeminiReply reply{.kind = Kind::Echo};
    reply.translate = std::move(translate);
    reply.skip_ids = std::move(skip_ids);
    return reply;
  }
  static GeminiReply stall_before_headers() { return GeminiReply{.kind = Kind::StallBeforeHeaders}; }
  static GeminiReply stall_after_headers() {
    GeminiReply reply = text("b001: never sent");
    reply.kind = Kind::StallAfterHeaders;
    return reply;
  }
  static GeminiReply close_mid_body() {
    GeminiReply reply = text("b001: cut short before the end of the body");
    reply.kind = Kind::CloseMidBody;
    return reply;
  }
};

class FakeGeminiServer {
 public:
  FakeGeminiServer() {
    server_.set_keep_alive_max_count(1);
    server_.Post(".*",
                 [this](const httplib::Request& request, httplib::Response& response) { handle(request, response); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop() that comes before the loop runs is lost, and the destructor would wait for ever.
    while (port_ > 0 && !server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  ~FakeGeminiServer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    server_.stop();
    thread_.join();
  }

  FakeGeminiServer(const FakeGeminiServer&) = delete;
  FakeGeminiServer& operator=(const FakeGeminiServer&) = delete;

  int port() const { return port_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string base_url() const { return origin() + "/v1beta"; }

  void push(GeminiReply reply) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(reply));
  }
  void set_default(GeminiReply reply) {
    std::lock_guard lock(mutex_);
    default_ = std::move(reply);
  }

  std::vector<GeminiRecordedRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::size_t request_count() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
  }

  // The answer of echo mode to a prompt text (also usable to predict it in a test).
  static std::string echo_answer(const std::string& prompt, const EchoTranslator& translate = nullptr,
                                 const std::set<std::string>& skip_ids = {}) {
    constexpr std::string_view kTargetPrefix = "Target language: ";
    std::string target;
    std::string answer;
    std::istringstream lines(prompt);
    for (std::string line; std::getline(lines, line);) {
      if (target.empty() && line.starts_with(kTargetPrefix)) target = line.substr(kTargetPrefix.size());
      const auto colon = line.find(": ");
      if (colon == std::string::npos || !is_block_id(std::string_view(line).substr(0, colon))) continue;
      const std::string id = line.substr(0, colon);
      const std::string text = line.substr(colon + 2);
      if (skip_ids.contains(id)) continue;
      const std::string shown_target = target.empty() ? "echo" : target;
      answer += id + ": " + (translate ? translate(id, text, shown_target) : "[" + shown_target + "] " + text) + "\n";
    }
    return answer;
  }

  // "b" and one or more ASCII digits.
  static bool is_block_id(std::string_view id) {
    return id.size() >= 2 && id[0] == 'b' && id.find_first_not_of("0123456789", 1) == std::string_view::npos;
  }

 private:
  void handle(const httplib::Request& request, httplib::Response& response) {
    auto [prompt, reply] = record_and_take(request);
    switch (reply.kind) {
      case GeminiReply::Kind::Echo: {
        const GeminiReply answer = GeminiReply::text(echo_answer(prompt, reply.translate, reply.skip_ids), reply.usage);
        response.status = answer.status;
        response.set_content(answer.body, answer.content_type);
        return;
      }
      case GeminiReply::Kind::StallBeforeHeaders:
        wait_for_stop();
        response.status = 500;
        return;
      case GeminiReply::Kind::StallAfterHeaders:
        response.status = reply.status;
        response.set_content_provider(reply.body.size(), reply.content_type,
                                      [this](size_t, size_t, httplib::DataSink&) {
                                        wait_for_stop();
                                        return false;
                                      });
        return;
      case GeminiReply::Kind::CloseMidBody: {
        response.status = reply.status;
        auto body = std::make_shared<std::string>(reply.body);
        // Returning false after the first half makes the server drop the connection.
        response.set_content_provider(body->size(), reply.content_type,
                                      [body](size_t, size_t, httplib::DataSink& sink) {
                                        sink.write(body->data(), body->size() / 2);
                                        return false;
                                      });
        return;
      }
      case GeminiReply::Kind::Fixed:
        for (const auto& [name, value] : reply.headers) response.set_header(name, value);
        response.status = reply.status;
        response.set_content(reply.body, reply.content_type);
        return;
    }
  }

  // Records the request; gives its prompt text and the reply it gets.
  std::pair<std::string, GeminiReply> record_and_take(const httplib::Request& request) {
    constexpr std::string_view kModelsMarker = "/models/";
    constexpr std::string_view kMethodSuffix = ":generateContent";
    GeminiRecordedRequest recorded{.method = request.method,
                                   .version = request.version,
                                   .path = request.path,
                                   .target = request.target,
                                   .api_key_header = request.get_header_value("x-goog-api-key"),
                                   .content_type = request.get_header_value("Content-Type"),
                                   .user_agent = request.get_header_value("User-Agent"),
                                   .body = request.body,
                                   .json = nlohmann::ordered_json::parse(request.body, nullptr, false)};
    if (recorded.json.is_discarded()) recorded.json = nullptr;
    const auto marker = recorded.path.rfind(kModelsMarker);
    if (marker != std::string::npos && recorded.path.ends_with(kMethodSuffix)) {
      const auto start = marker + kModelsMarker.size();
      recorded.model = recorded.path.substr(start, recorded.path.size() - kMethodSuffix.size() - start);
    }
    std::string prompt = recorded.prompt_text();
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(recorded));
    if (queue_.empty()) return {std::move(prompt), default_};
    GeminiReply next = std::move(queue_.front());
    queue_.pop_front();
    return {std::move(prompt), std::move(next)};
  }

  // A stalled reply holds its connection until the server stops, at most 30 s.
  void wait_for_stop() {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::seconds(30), [this] { return stopping_; });
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::deque<GeminiReply> queue_;
  GeminiReply default_ = GeminiReply::echo();
  std::vector<GeminiRecordedRequest> requests_;
};

}  // namespace pw::fakes
