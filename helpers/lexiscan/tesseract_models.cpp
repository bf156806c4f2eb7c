/*
 * Turns locale codes into the model names that Tesseract loads and the packages that hold them.
 * Each code is split into lower-case subtags, the first of which picks the model, and the
 * selection gathers the results into one list for rows and one for columns. Joining a list then
 * gives the single string Tesseract takes. Nothing is shared between calls.
 */
#include "lexiscan/tesseract_models.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace pw::helpers {
namespace {

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// An empty code still gives one empty part, so callers may take the first part unchecked.
// "zh-Hant" gives "zh" and "hant": start goes 0, 3, then 8, past the size of 7.
std::vector<std::string> subtags(std::string_view code) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= code.size()) {
    const std::size_t end = std::min(code.find_first_of("-_", start), code.size());
    parts.push_back(lower_ascii(code.substr(start, end - start)));
    start = end + 1;
  }
  return parts;
}

bool is_traditional_chinese(const std::vector<std::string>& parts) {
  // The language itself is skipped; a match in any later place counts, so "zh-Hant-CN" is
  // Traditional.
  return std::ranges::any_of(parts.begin() + 1, parts.end(),
                             [](const std::string& p) { return p == "hant" || p == "tw" || p == "hk" || p == "mo"; });
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kHorizontalModels{{
    {"en", "eng"},
    {"vi", "vie"},
    {"pt", "por"},
    {"es", "spa"},
    {"fr", "fra"},
    {"de", "deu"},
    {"it", "ita"},
    {"ru", "rus"},
    {"id", "ind"},
    {"th", "tha"},
    {"pl", "pol"},
    {"tr", "tur"},
    {"ar", "ara"},
    {"hi", "hin"},
    {"uk", "ukr"},
    {"fil", "fil"},
    {"tl", "fil"},
}};

void push_unique(std::vector<std::string>& list, const std::string& item) {
  // The empty name of a model without columns is dropped here, which keeps it out of the vertical
  // list.
  if (!item.empty() && std::ranges::find(list, item) == list.end()) list.push_back(item);
}

}  // namespace

std::optional<TesseractModel> model_for_locale(std::string_view code) {
  const std::vector<std::string> parts = subtags(code);
  const std::string& language = parts.front();
  if (language == "ja") return TesseractModel{"jpn", "jpn_vert"};
  if (language == "ko") return TesseractModel{"kor", "kor_vert"};
  if (language == "zh") {
    if (is_traditional_chinese(parts)) return TesseractModel{"chi_tra", "chi_tra_vert"};
    return TesseractModel{"chi_sim", "chi_sim_vert"};
  }
  for (const auto& [subtag, model] : kHorizontalModels) {
    // The whole subtag must match, so "eng" finds no model though "en" does.
    if (language == subtag) return TesseractModel{std::string(model), ""};
  }
  return std::nullopt;
}

std::string package_of_model(std::string_view model) {
  std::string package = "tesseract-ocr-" + std::string(model);
  std::ranges::replace(package, '_', '-');
  return package;
}

Result<ModelSelection> select_models(const std::vector<std::string>& codes) {
  ModelSelection selection;
  for (const std::string& code : codes) {
    const auto model = model_for_locale(code);
    // One unknown code fails the whole selection, whatever was gathered before it.
    if (!model) return fail("Unsupported recognition language: " + code);
    push_unique(selection.models, model->name);
    push_unique(selection.vertical_models, model->vertical_name);
  }
  return selection;
}

std::string join_models(const std::vector<std::string>& models) {
  std::string joined;
  for (const std::string& model : models) joined += (joined.empty() ? "" : "+") + model;
  return joined;
}

}  // namespace pw::helpers
