/*
 * Classifies characters by script and uses that to tidy recognized text. Both rewriters work on
 * decoded code points and judge each mark or space by the nearest characters around it.
 */
#include "lexiscan/cjk_spacing.hpp"

#include <unicode/uscript.h>

#include "core/text.hpp"

namespace pw::helpers {

bool is_unspaced_cjk(char32_t c) {
  // Tested by range, since Unicode gives marks such as U+3001 and U+30FC the script Common, which
  // the lookup below rejects.
  if ((c >= 0x3001 && c <= 0x303F) || (c >= 0xFF01 && c <= 0xFF60) || c == 0x30FB || c == 0x30FC) return true;
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(static_cast<UChar32>(c), &status);
  return U_SUCCESS(status) && (script == USCRIPT_HAN || script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA);
}

bool is_hangul(char32_t c) {
  UErrorCode status = U_ZERO_ERROR;
  return uscript_getScript(static_cast<UChar32>(c), &status) == USCRIPT_HANGUL && U_SUCCESS(status);
}

std::string remove_cjk_word_spaces(std::string_view text) {
  const std::u32string chars = utf8_to_utf32(text);
  std::u32string out;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] == U' ' && !out.empty() && is_unspaced_cjk(out.back())) {
      std::size_t next = i;
      while (next < chars.size() && chars[next] == U' ') ++next;
      if (next < chars.size() && is_unspaced_cjk(chars[next])) {
        // The loop's increment then lands on the character after the run of spaces.
        i = next - 1;
        continue;
      }
    }
    out += chars[i];
  }
  return utf32_to_utf8(out);
}

std::string full_width_marks(std::string_view text) {
  std::u32string chars = utf8_to_utf32(text);
  bool after_cjk = false;
  for (char32_t& c : chars) {
    if (after_cjk && (c == U'!' || c == U'?')) c = c == U'!' ? U'！' : U'？';
    // Spaces leave the flag alone, and a converted mark sets it again, so both marks of "!?"
    // widen.
    if (c != U' ') after_cjk = is_unspaced_cjk(c);
  }
  return utf32_to_utf8(chars);
}

}  // namespace pw::helpers
