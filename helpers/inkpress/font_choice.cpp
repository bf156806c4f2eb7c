/*
 * Chooses the Pango family list and language tag for one text. choose_font decodes it to UTF-32
 * and tries three answers in order: a CJK face if a kana, Hangul or Han character occurs, the
 * lettering face if it covers the text, else Noto Sans with the other scripts behind it. The
 * lettering face's character set comes from Fontconfig once and is shared by later calls.
 */
#include "inkpress/font_choice.hpp"

#include <string>

#include <fontconfig/fontconfig.h>

#include "core/text.hpp"

namespace pw::inkpress {
namespace {

constexpr std::string_view kOtherScripts =
    "Noto Sans Thai, Noto Sans Arabic, Noto Sans Devanagari, Noto Sans Hebrew, Noto Sans Bengali, sans-serif";

// The characters of the installed lettering face; none when it is not installed.
const FcCharSet* lettering_characters() {
  // The static runs the lookup on the first call only, so a face installed while the process runs
  // goes unnoticed.
  static const FcCharSet* characters = [] {
    FcCharSet* found = nullptr;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(std::string(kLetteringFamily).c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* family = nullptr;
    FcCharSet* set = nullptr;
    // Fontconfig answers with its nearest font when the family is missing, so the name is
    // compared; otherwise a substitute's characters would pass for the lettering face's.
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        std::string_view(reinterpret_cast<const char*>(family)) == kLetteringFamily &&
        FcPatternGetCharSet(match, FC_CHARSET, 0, &set) == FcResultMatch) {
      // The set belongs to the match, which is destroyed below; the copy holds its own reference.
      found = FcCharSetCopy(set);
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return found;
  }();
  return characters;
}

bool lettering_covers(const std::u32string& text) {
  const FcCharSet* characters = lettering_characters();
  if (!characters) return false;
  for (char32_t c : text) {
    // Control characters and white space need no glyph, so a line break does not rule the face
    // out.
    if (c < 0x20 || is_white_space(c)) continue;
    if (!FcCharSetHasChar(characters, c)) return false;
  }
  return true;
}

bool is_kana(char32_t c) {
  return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F);
}
bool is_hangul(char32_t c) {
  return (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F);
}
bool is_han(char32_t c) {
  return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0x20000 && c <= 0x2FFFF);
}

// The CJK face whose glyph forms suit the text: kana means Japanese, Hangul Korean, Han alone Chinese.
std::pair<std::string_view, std::string_view> cjk_face(const std::u32string& text) {
  bool han = false;
  for (char32_t c : text) {
    if (is_kana(c)) return {"Noto Sans CJK JP", "ja"};
    if (is_hangul(c)) return {"Noto Sans CJK KR", "ko"};
    // Han is only noted, because kana may still follow: 日本の starts with Han but ends up Japanese.
    han = han || is_han(c);
  }
  if (han) return {"Noto Sans CJK SC", "zh-cn"};
  return {};
}

}  // namespace

FontChoice choose_font(std::string_view text) {
  const std::u32string chars = utf8_to_utf32(text);
  if (const auto [face, language] = cjk_face(chars); !face.empty()) {
    return {std::string(face) + ", Noto Sans, " + std::string(kOtherScripts), std::string(language)};
  }
  if (lettering_covers(chars)) return {std::string(kLetteringFamily), ""};
  return {"Noto Sans, Noto Sans CJK JP, " + std::string(kOtherScripts), ""};
}

}  // namespace pw::inkpress
