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
  if (!second) return first;
  first->prompt_tokens = add_counts(first->prompt_tokens, second->prompt_tokens);
  first->completion_tokens = add_counts(first->completion_tokens, second->completion_tokens);
  first->thinking_tokens = add_counts(first->thinking_tokens, second->thinking_tokens);
  first->total_tokens = add_counts(first->total_tokens, second->total_tokens);
  return first;
}

}  // namespace pw
