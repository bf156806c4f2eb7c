#include "records/token_usage.hpp"

namespace pw {
namespace {

std::optional<uint64_t> add_counts(std::optional<uint64_t> a, std::optional<uint64_t> b) {
  if (a && b) return *a > UINT64_MAX - *b ? UINT64_MAX : *a + *b;  // saturate, never wrap
  return a ? a : b;
}

}  // namespace

std::optional<AiTokenUsage> merge_token_usage(std::optional<AiTokenUsage> first, std::optional<AiTokenUsage> second) {
  if (!first) return second;
  add_token_usage(first, second);
  return first;
}

void add_token_usage(std::optional<AiTokenUsage>& total, const std::optional<AiTokenUsage>& more) {
  if (!more) return;
  if (!total) {
    total = more;
    return;
  }
  total->prompt_tokens = add_counts(total->prompt_tokens, more->prompt_tokens);
  total->completion_tokens = add_counts(total->completion_tokens, more->completion_tokens);
  total->thinking_tokens = add_counts(total->thinking_tokens, more->thinking_tokens);
  total->total_tokens = add_counts(total->total_tokens, more->total_tokens);
}

}  // namespace pw
