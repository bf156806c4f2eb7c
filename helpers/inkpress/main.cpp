// inkpress: cleans the original text of a page and typesets its translation into it.
// Success: exit 0 and the output files. Failure: one line on standard error and a non-zero exit.
#include "inkpress/render_command.hpp"

int main(int argc, char** argv) {
  // OpenCV reports its failures, running out of memory among them, by throwing.
  return pw::helpers::run_main(argc, argv, "Could not render the page: ", pw::inkpress::run_render_command);
}
