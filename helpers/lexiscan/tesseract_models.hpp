// Recognizer locale codes ("ja-JP", "zh-Hant") to Tesseract models ("jpn", "chi_tra") and the
// Debian packages that hold them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace pw::helpers {

struct TesseractModel {
  std::string name;           // "jpn"
  std::string vertical_name;  // "jpn_vert" for scripts also written in columns, else empty
};

// By the code's language subtag, ignoring case; "-" or "_" separate subtags. Chinese is
// Traditional for the script Hant or the regions TW, HK and MO, else Simplified.
std::optional<TesseractModel> model_for_locale(std::string_view code);

// Debian package of a model: "chi_sim_vert" is in "tesseract-ocr-chi-sim-vert".
std::string package_of_model(std::string_view model);

struct ModelSelection {
  std::vector<std::string> models;           // in the order of the codes, without repeats
  std::vector<std::string> vertical_models;  // likewise, for the codes that have one
};

// Fails with "Unsupported recognition language: {code}" for a code without a model.
Result<ModelSelection> select_models(const std::vector<std::string>& codes);

// "jpn+eng": Tesseract's form of a model list.
std::string join_models(const std::vector<std::string>& models);

}  // namespace pw::helpers
