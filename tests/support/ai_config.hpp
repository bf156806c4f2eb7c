// An AI configuration aimed at the fake Gemini server, with a key that must never leak.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <string>

#include "core/unique_fd.hpp"
#include "fakes/fake_gemini_server.hpp"
#include "settings/ai_config.hpp"

namespace pw::testing {

inline constexpr const char* kSecretKey = "AIzaSy-distinctive-TEST-key-0123456789";

inline AiConfig gemini_test_config(const std::string& base_url, const std::string& model = "gemini-test-flash") {
  AiConfig config;
  config.api_key = kSecretKey;
  config.model = model;
  config.base_url = base_url;
  config.system_prompt = "You translate manga.";
  config.source_language = "English";
  config.thinking_level = "off";
  config.temperature = 0.5;
  return config;
}

// A loopback port with nothing listening on it.
inline int refused_port() {
  const UniqueFd socket(::socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

}  // namespace pw::testing
