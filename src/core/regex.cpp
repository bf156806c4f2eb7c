/*
 * Compiles a pattern once with PCRE2 and runs it over subjects, giving back byte offsets and
 * captured groups. Both public searches go through match_at, which makes its own match block per
 * call, so a search leaves the shared compiled code unchanged. The groups are views into the
 * subject, so the caller must keep that text alive while using a match.
 */
#include "core/regex.hpp"

#include <pcre2.h>

#include <fmt/format.h>

namespace pw {

struct Regex::Code {
  pcre2_code* code = nullptr;
  ~Code() { pcre2_code_free(code); }
};

namespace {

struct MatchData {
  pcre2_match_data* data;
  explicit MatchData(const pcre2_code* code) : data(pcre2_match_data_create_from_pattern(code, nullptr)) {}
  ~MatchData() { pcre2_match_data_free(data); }
};

std::string pcre2_message(int code) {
  PCRE2_UCHAR buffer[256];
  pcre2_get_error_message(code, buffer, sizeof buffer);
  return reinterpret_cast<const char*>(buffer);
}

}  // namespace

Result<Regex> Regex::compile(std::string_view pattern) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, &error, &offset, nullptr);
  if (!code) return fail(fmt::format("invalid pattern at offset {}: {}", offset, pcre2_message(error)));
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // without JIT the interpreter serves
  auto owned = std::make_shared<Code>();
  owned->code = code;
  return Regex(std::move(owned));
}

std::optional<RegexMatch> Regex::match_at(std::string_view subject, std::size_t offset, uint32_t options) const {
  MatchData match(code_->code);
  const int rc = pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), offset, options,
                             match.data, nullptr);
  // A negative code means no match or an error during matching; callers get none for both.
  if (rc <= 0) return std::nullopt;
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match.data);
  RegexMatch out;
  out.begin = ovector[0];
  out.end = ovector[1];
  // rc is one more than the highest group that took part, so later groups get no entry here and
  // RegexMatch::group answers none for them.
  for (int i = 0; i < rc; ++i) {
    if (ovector[2 * i] == PCRE2_UNSET) out.groups.emplace_back();
    else out.groups.emplace_back(subject.substr(ovector[2 * i], ovector[2 * i + 1] - ovector[2 * i]));
  }
  return out;
}

std::optional<RegexMatch> Regex::first_match(std::string_view subject) const { return match_at(subject, 0, 0); }

void Regex::for_each_match(std::string_view subject, const std::function<void(const RegexMatch&)>& on_match) const {
  std::size_t offset = 0;
  uint32_t options = 0;
  // With "a*" on "baa" this reports 0-0, finds nothing longer at 0, steps to 1, reports 1-3, then
  // the empty match 3-3. The retry at 3 fails, offset becomes 4 and the loop ends.
  while (offset <= subject.size()) {
    auto match = match_at(subject, offset, options);
    if (!match) {
      if (options == 0) return;
      // An empty match stood here and nothing longer does: step over one character.
      options = 0;
      ++offset;
      while (offset < subject.size() && (static_cast<unsigned char>(subject[offset]) & 0xC0) == 0x80) ++offset;
      continue;
    }
    on_match(*match);
    offset = match->end;
    options = match->begin == match->end ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
  }
}

}  // namespace pw
