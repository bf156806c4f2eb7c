// The program's one entry into the application.
#pragma once

namespace pw {

// Starts the application and runs its event loop on the calling thread until it quits.
[[noreturn]] void run();

}  // namespace pw
