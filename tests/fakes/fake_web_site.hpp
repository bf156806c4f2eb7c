// A web site on 127.0.0.1 for the import tests: fixed responses by path, and a record of every
// request (target, User-Agent, Referer) so tests can check what was fetched and how.
//
//   fakes::FakeWebSite site;
//   site.serve("/read/ch1", "<img src=\"1.png\">", "text/html");
//   site.serve("/read/1.png", png_bytes, "image/png");
//   ... site.url("/read/ch1") ... site.count("/read/1.png") ...
#pragma once

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace pw::fakes {

struct RecordedRequest {
  std::string path;    // decoded path, without the query
  std::string target;  // the request target as sent
  std::string user_agent;
  std::string referer;
};

class FakeWebSite {
 public:
  struct Reply {
    int status = 200;
    std::string body;
    std::string content_type = "application/octet-stream";
    std::string location;  // for redirects
    bool chunked = false;  // sent in chunks, without a length
  };

  FakeWebSite() {
    // The tests' curl must reach this server directly, whatever proxy the machine sets.
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    // Without a socket the accept loop never runs and the wait below would not end.
    if (port_ < 0) throw std::runtime_error("fake web site: cannot bind a port on 127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() does nothing before the accept loop runs, so wait for it.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FakeWebSite() {
    server_.stop();
    thread_.join();
  }
  FakeWebSite(const FakeWebSite&) = delete;
  FakeWebSite& operator=(const FakeWebSite&) = delete;

  // "http://127.0.0.1:<port>" followed by the path.
  std::string url(std::string_view path = "") const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }

  void serve(const std::string& path, std::string body, std::string content_type = "application/octet-stream",
             int status = 200) {
    std::lock_guard lock(mutex_);
    replies_[path] = Reply{status, std::move(body), std::move(content_type), {}};
  }
  // Sends the body in chunks without announcing its length, as a streaming server does.
  void serve_chunked(const std::string& path, std::string body, std::string content_type = "text/html") {
    std::lock_guard lock(mutex_);
    replies_[path] = Reply{200, std::move(body), std::move(content_type), {}, true};
  }
  void fail(const std::string& path, int status) { serve(path, "failure", "text/plain", status); }
  void redirect(const std::string& path, std::string location) {
    std::lock_guard lock(mutex_);
    replies_[path] = Reply{302, "", "text/plain", std::move(location)};
  }

  std::vector<RecordedRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::size_t count(std::string_view path) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& r : requests_) n += r.path == path;
    return n;
  }
  void clear_requests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
  }

 private:
  void answer(const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    requests_.push_back({req.path, req.target, req.get_header_value("User-Agent"), req.get_header_value("Referer")});
    const auto it = replies_.find(req.path);
    if (it == replies_.end()) {
      res.status = 404;
      res.set_content("not found", "text/plain");
      return;
    }
    res.status = it->second.status;
    if (!it->second.location.empty()) res.set_header("Location", it->second.location);
    if (it->second.chunked) {
      res.set_chunked_content_provider(it->second.content_type,
                                       [body = it->second.body](std::size_t offset, httplib::DataSink& sink) {
                                         const std::size_t n = std::min<std::size_t>(4096, body.size() - offset);
                                         sink.write(body.data() + offset, n);
                                         if (offset + n == body.size()) sink.done();
                                         return true;
                                       });
      return;
    }
    res.set_content(it->second.body, it->second.content_type.c_str());
  }

  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::map<std::string, Reply> replies_;
  std::vector<RecordedRequest> requests_;
};

}  // namespace pw::fakes
