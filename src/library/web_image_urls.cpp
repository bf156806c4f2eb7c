#include "library/web_image_urls.hpp"

#include <algorithm>
#include <charconv>
#include <unordered_set>

#include "core/regex.hpp"
#include "core/text.hpp"
#include "core/url.hpp"
#include "library/html_char_refs.hpp"
#include "library/path_text_parts.hpp"

namespace pw {
namespace {

constexpr std::string_view kImageAttributePattern =
    R"((?is)\b(?:src|data-src|data-lazy-src|data-original|srcset)=["']([^"']+)["'])";

constexpr std::array<std::string_view, 4> kImageExtensions{"jpg", "jpeg", "png", "webp"};

std::string_view without_query_or_fragment(std::string_view url) { return url.substr(0, url.find_first_of("?#")); }

// `text` up to its first white-space character.
std::string_view up_to_white_space(std::string_view text) {
  std::size_t length = 0;
  for (char32_t c : utf8_to_utf32(text)) {
    if (is_white_space(c)) break;
    std::string piece;
    append_utf8(piece, c);
    length += piece.size();
  }
  return text.substr(0, length);
}

// The first candidate of a srcset-like list ("a.jpg 1x, b.jpg 2x"); the value itself when it
// is not one (no comma, or no space) or every part is blank.
std::string_view first_candidate(std::string_view value) {
  if (value.find(',') == std::string_view::npos || value.find(' ') == std::string_view::npos) return value;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = value.find(',', start);
    const std::string_view part = trim(value.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (!part.empty()) return up_to_white_space(part);
    if (comma == std::string_view::npos) return value;
    start = comma + 1;
  }
}

// Every address goes through the URL rules, as in a browser: a space becomes "%20", and what
// does not parse is left out rather than handed to the download.
std::optional<std::string> absolute_candidate(std::string_view value, const std::optional<HttpUrl>& base) {
  const std::string text = value.starts_with("//") ? "https:" + std::string(value) : std::string(value);
  std::optional<HttpUrl> url;
  if (text.starts_with("http://") || text.starts_with("https://")) url = parse_http_url(text);
  else if (base) url = resolve_http_url(text, *base);
  if (!url) return std::nullopt;
  return url->href();
}

// The page image URL an attribute value stands for, if any.
std::optional<std::string> image_candidate(std::string_view raw_value, const std::optional<HttpUrl>& base) {
  const std::string decoded = decode_html_attribute_value(raw_value);
  const std::string_view value = trim(first_candidate(decoded));
  if (value.empty() || value.starts_with("data:") || value.starts_with("javascript:")) return std::nullopt;
  auto candidate = absolute_candidate(value, base);
  if (!candidate || !web_image_extension(*candidate) || has_blocked_word(to_lower(*candidate))) return std::nullopt;
  return candidate;
}

bool is_word_char(char32_t c) { return is_alphabetic(c) || is_numeric(c); }

bool blocked_at(const std::u32string& text, std::size_t at, const std::u32string& word) {
  if (text.compare(at, word.size(), word) != 0) return false;
  if (at > 0 && is_word_char(text[at - 1])) return false;
  std::size_t end = at + word.size();
  if (end < text.size() && text[end] == U's') ++end;
  // Digits may follow: "logo2.png", "icons8.png" and "banner01.jpg" are no pages.
  if (end < text.size() && is_alphabetic(text[end])) return false;
  return true;
}

// URLs in page order: with two or more numbered URLs, unnumbered ones first in their order,
// then numbered ones by number; equal numbers keep their order.
void sort_by_page_number(std::vector<std::string>& urls) {
  std::vector<std::pair<std::optional<uint32_t>, std::string>> keyed;
  std::size_t numbered = 0;
  for (auto& url : urls) {
    auto number = page_number_from_image_url(url);
    numbered += number.has_value();
    keyed.emplace_back(number, std::move(url));
  }
  if (numbered >= 2) {
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  urls.clear();
  for (auto& [number, url] : keyed) urls.push_back(std::move(url));
}

}  // namespace

bool has_blocked_word(std::string_view lowered_url) {
  const std::u32string text = utf8_to_utf32(lowered_url);
  for (auto word_text : kBlockedImageWords) {
    const std::u32string word = utf8_to_utf32(word_text);
    for (std::size_t at = text.find(word); at != std::u32string::npos; at = text.find(word, at + 1)) {
      if (blocked_at(text, at, word)) return true;
    }
  }
  return false;
}

std::vector<std::string> extract_web_image_urls(std::string_view page_url, std::string_view html) {
  static const Regex pattern = *Regex::compile(kImageAttributePattern);
  const std::optional<HttpUrl> base = parse_http_url(page_url);
  std::vector<std::string> urls;
  std::unordered_set<std::string> seen;
  pattern.for_each_match(html, [&](const RegexMatch& match) {
    auto candidate = image_candidate(*match.group(1), base);
    if (candidate && seen.insert(*candidate).second) urls.push_back(std::move(*candidate));
  });
  sort_by_page_number(urls);
  return urls;
}

std::optional<uint32_t> page_number_from_image_url(std::string_view url) {
  const std::string_view path = without_query_or_fragment(url);
  const std::string_view segment = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
  const std::string_view stem = segment.substr(0, segment.find('.'));
  std::size_t digits = stem.size();
  while (digits > 0 && stem[digits - 1] >= '0' && stem[digits - 1] <= '9') --digits;
  if (digits == stem.size()) return std::nullopt;
  uint32_t number = 0;
  const auto [end, error] = std::from_chars(stem.data() + digits, stem.data() + stem.size(), number);
  if (error != std::errc{}) return std::nullopt;
  return number;
}

std::optional<std::string> web_image_extension(std::string_view url) {
  const auto extension = extension_of(without_query_or_fragment(url));
  if (!extension) return std::nullopt;
  std::string lowered = to_lower(*extension);
  if (std::find(kImageExtensions.begin(), kImageExtensions.end(), lowered) == kImageExtensions.end())
    return std::nullopt;
  return lowered;
}

}  // namespace pw
