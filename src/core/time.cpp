/*
 * Splits a nanosecond time into a UTC date and a time of day and prints them with the shortest
 * exact fraction. The current time goes through the same formatter.
 */
#include "core/time.hpp"

#include <fmt/format.h>

namespace pw {

std::string format_rfc3339(SystemTime time) {
  using namespace std::chrono;
  // floor rounds towards the past, so times before 1970 still get a non-negative time of day: one
  // nanosecond before the epoch prints as 1969-12-31T23:59:59.999999999.
  const auto day = floor<days>(time);
  const year_month_day ymd{day};
  const hh_mm_ss hms{floor<nanoseconds>(time - day)};
  std::string out = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", static_cast<int>(ymd.year()),
                                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                                hms.hours().count(), hms.minutes().count(), hms.seconds().count());
  const long long nanos = hms.subseconds().count();
  if (nanos != 0) {
    if (nanos % 1'000'000 == 0) out += fmt::format(".{:03}", nanos / 1'000'000);
    else if (nanos % 1'000 == 0) out += fmt::format(".{:06}", nanos / 1'000);
    else out += fmt::format(".{:09}", nanos);
  }
  out += "+00:00";
  return out;
}

SystemTime system_now() {
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
}

std::string now_rfc3339() { return format_rfc3339(system_now()); }

}  // namespace pw
