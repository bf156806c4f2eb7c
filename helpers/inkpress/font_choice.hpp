// The typeface of a translation: the comic lettering face when it has every character of the
// text, else Noto Sans with the Noto faces of the other scripts behind it.
#pragma once

#include <string>
#include <string_view>

namespace pw::inkpress {

inline constexpr std::string_view kLetteringFamily = "Comic Neue";

struct FontChoice {
  std::string families;  // a Pango family list, first choice first
  std::string language;  // a Pango language tag for CJK texts (the glyph forms of Han), else empty
};

FontChoice choose_font(std::string_view text);

}  // namespace pw::inkpress
