// Character references in an HTML attribute value ("&amp;", "&quot;", "&#39;", "&#x2F;"),
// decoded the way a browser's tokenizer does: the longest known name wins, a name without
// ";" followed by "=" or a letter or digit stays as written, and numeric references take
// the replacements of the HTML Standard.
#pragma once

#include <string>
#include <string_view>

namespace pw {

std::string decode_html_attribute_value(std::string_view value);

}  // namespace pw
