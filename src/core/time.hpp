// Current UTC time as RFC 3339 text: "T" separator, "+00:00" offset, and a fraction of
// 3, 6 or 9 digits only when the time has one (the fewest that show it exactly).
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace pw {

using SystemTime = std::chrono::sys_time<std::chrono::nanoseconds>;

std::string format_rfc3339(SystemTime time);
std::string now_rfc3339();

// Injected where a test needs a fixed time.
using Clock = std::function<SystemTime()>;
SystemTime system_now();

}  // namespace pw
