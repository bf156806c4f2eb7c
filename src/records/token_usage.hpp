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
// Inline: a chapter's total adds up every page's usage a few times per page command.
inline void add_token_usage(std::optional<AiTokenUsage>& total, const std::optional<AiTokenUsage>& more) {
  if (!more) return;
  if (!total) {
    total = more;
    return;
  }
  // Counts present in both are added, saturating rather than wrapping; one present in one is kept.
  const auto add = [](std::optional<uint64_t>& sum, const std::optional<uint64_t>& count) {
    if (!count) return;
    sum = sum ? (*sum > UINT64_MAX - *count ? UINT64_MAX : *sum + *count) : *count;
  };
  add(total->prompt_tokens, more->prompt_tokens);
  add(total->completion_tokens, more->completion_tokens);
  add(total->thinking_tokens, more->thinking_tokens);
  add(total->total_tokens, more->total_tokens);
}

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
