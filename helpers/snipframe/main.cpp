// snipframe <input-image> <output-png> <x> <y> <w> <h> [padding-ratio]: cuts a padded rectangle
// out of a page image and writes it as PNG.
#include "snipframe/crop_command.hpp"

int main(int argc, char** argv) {
  return pw::helpers::run_main(argc, argv, "Could not crop image: ", pw::helpers::run_crop_command);
}
