/*
 * Merges two usages by adding the second into a copy of the first.
 */
#include "records/token_usage.hpp"

namespace pw {

std::optional<AiTokenUsage> merge_token_usage(std::optional<AiTokenUsage> first, std::optional<AiTokenUsage> second) {
  if (!first) return second;
  add_token_usage(first, second);
  return first;
}

}  // namespace pw
