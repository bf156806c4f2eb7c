// Regular expressions on outside text (PCRE2 with UTF and Unicode properties; the matcher
// uses the heap, so megabyte-long inputs are fine). Invalid UTF-8 in a subject never matches.
//
//   Regex re = TRY(Regex::compile(R"((?i)id=([0-9a-f]+))"));
//   if (auto m = re.first_match(text)) use(*m->group(1));
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace pw {

struct RegexMatch {
  // Group 0 is the whole match; a group that took no part is none.
  std::vector<std::optional<std::string_view>> groups;
  std::size_t begin = 0, end = 0;  // byte offsets of the whole match in the subject

  std::optional<std::string_view> group(std::size_t i) const { return i < groups.size() ? groups[i] : std::nullopt; }
};

class Regex {
 public:
  // Fails with PCRE2's message and the offset of the error in the pattern.
  static Result<Regex> compile(std::string_view pattern);

  std::optional<RegexMatch> first_match(std::string_view subject) const;
  // Every non-overlapping match, left to right.
  void for_each_match(std::string_view subject, const std::function<void(const RegexMatch&)>& on_match) const;

 private:
  struct Code;
  explicit Regex(std::shared_ptr<const Code> code) : code_(std::move(code)) {}
  std::optional<RegexMatch> match_at(std::string_view subject, std::size_t offset, uint32_t options) const;

  std::shared_ptr<const Code> code_;
};

}  // namespace pw
