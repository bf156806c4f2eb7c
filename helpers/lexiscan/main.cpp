// lexiscan <image-path> <output-json> [mode] [language-profile]: recognises the text of one page
// image and writes the OCR JSON file.
#include <omp.h>

#include "lexiscan/ocr_command.hpp"

int main(int argc, char** argv) {
  // Tesseract's OpenMP regions run on this thread alone: its helper threads spin while idle,
  // doubling the CPU a page costs for little gain, and starve when several helpers run at once.
  omp_set_max_active_levels(0);
  return pw::helpers::run_main(argc, argv, "Text recognition failed: ", pw::helpers::run_ocr_command);
}
