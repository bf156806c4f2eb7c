/*
 * Passes control straight to the shell, which must not return here.
 */
#include "lib.hpp"

#include "shell/application.hpp"

namespace pw {

void run() { shell::run_application(); }

}  // namespace pw
