// The recognition languages of a run, from the comma-separated profile argument.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pw::helpers {

// The list used when the profile yields no code.
const std::vector<std::string>& default_languages();

// Splits at ",", trims Unicode white space, drops empty pieces and repeats (canonically
// equivalent texts count as equal; case counts); the first occurrence keeps its place.
std::vector<std::string> parseLanguageProfile(std::string_view profile);

// The profile's list, or the default list when it is empty.
std::vector<std::string> languages_or_default(std::string_view profile);

}  // namespace pw::helpers
