// Start-up of the program: the application context built on a thread with an 8 MiB stack,
// then the window on the main thread and its event loop. Every start-up failure ends the
// process with status 101 and one line on standard error.
#pragma once

#include <functional>
#include <string>

#include "core/result.hpp"
#include "shell/command_context.hpp"

namespace pw::shell {

inline constexpr int kStartupFailureStatus = 101;

// The application context of this process; the chapter source's address may come from the
// environment in automation mode.
Result<AppContext> build_app_context();

// Runs `job` on a new thread with an 8 MiB stack and waits for it. Fails with
// "unable to create thread with 8MiB stack: <reason>" when no such thread can be had.
Status run_on_context_thread(const std::function<void()>& job);

[[noreturn]] void run_application();

}  // namespace pw::shell
