// The blocks of one page, read whole or in the tiled mode (six overlapping tiles, each enlarged
// before it is read), numbered in their final order.
#pragma once

#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "lexiscan/tesseract_reader.hpp"
#include "records/ocr_records.hpp"

struct Pix;

namespace pw::helpers {

Result<std::vector<OcrBlock>> recognize_page(TesseractReader& reader, Pix* page, std::string_view mode);

}  // namespace pw::helpers
