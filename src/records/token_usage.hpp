// The token counts of one or more AI requests, `AiTokenUsage`, kept with pages, chapters and
// quality reports.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/json_record.hpp"

namespace pw {

struct AiTokenUsage {
  std::string provider;
  std::string model;
  std::optional<uint64_t> prompt_tokens;
  std::optional<uint64_t> completion_tokens;
  std::optional<uint64_t> thinking_tokens;
  std::optional<uint64_t> total_tokens;

  bool operator==(const AiTokenUsage&) const = default;
};

// Sums two usages: counts present in both are added, a count present in one is kept; the
// first one's provider and model stay.
std::optional<AiTokenUsage> merge_token_usage(std::optional<AiTokenUsage> first, std::optional<AiTokenUsage> second);
// `merge_token_usage` into `total` in place, copying nothing of `more` but when `total` is empty.
void add_token_usage(std::optional<AiTokenUsage>& total, const std::optional<AiTokenUsage>& more);

template <>
struct json::Record<AiTokenUsage> {
  static constexpr std::string_view name = "AiTokenUsage";
  static constexpr auto fields = std::tuple{
      json::field("provider", &AiTokenUsage::provider),
      json::field("model", &AiTokenUsage::model),
      json::field("prompt_tokens", &AiTokenUsage::prompt_tokens),
      json::field("completion_tokens", &AiTokenUsage::completion_tokens),
      json::field("thinking_tokens", &AiTokenUsage::thinking_tokens),
      json::field("total_tokens", &AiTokenUsage::total_tokens),
  };
};

}  // namespace pw
