/*
 * Turns the profile text into a list of language codes, with a fixed list to fall back on. Each
 * code is kept as written after trimming; its NFD form serves only to spot repeats.
 */
#include "lexiscan/language_profile.hpp"

#include <algorithm>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "core/text.hpp"

namespace pw::helpers {
namespace {

// NFD form, so canonically equivalent codes compare equal byte for byte.
std::string canonical(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  // Without a normalizer the raw text is the key, so only repeats equal byte for byte are dropped.
  if (U_FAILURE(status)) return std::string(text);
  icu::UnicodeString normalized = nfd->normalize(
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))), status);
  if (U_FAILURE(status)) return std::string(text);
  std::string out;
  normalized.toUTF8String(out);
  return out;
}

}  // namespace

const std::vector<std::string>& default_languages() {
  static const std::vector<std::string> list{"en-US", "ja-JP"};
  return list;
}

std::vector<std::string> parseLanguageProfile(std::string_view profile) {
  std::vector<std::string> codes;
  std::vector<std::string> seen;
  std::size_t start = 0;
  while (start <= profile.size()) {
    // A failed find gives npos, which min turns into the text's end; `start` then becomes size + 1
    // and ends the loop. "ja, en,ja" yields "ja" and "en".
    const std::size_t comma = std::min(profile.find(',', start), profile.size());
    const std::string_view piece = trim(profile.substr(start, comma - start));
    start = comma + 1;
    if (piece.empty()) continue;
    std::string key = canonical(piece);
    if (std::ranges::find(seen, key) != seen.end()) continue;
    seen.push_back(std::move(key));
    codes.emplace_back(piece);
  }
  return codes;
}

std::vector<std::string> languages_or_default(std::string_view profile) {
  std::vector<std::string> codes = parseLanguageProfile(profile);
  return codes.empty() ? default_languages() : codes;
}

}  // namespace pw::helpers
