#include "common/quiet_stderr.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace pw::helpers {

QuietStandardError::QuietStandardError() : saved_(::dup(STDERR_FILENO)) {
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    ::dup2(null, STDERR_FILENO);
    ::close(null);
  }
}

QuietStandardError::~QuietStandardError() {
  if (saved_ < 0) return;
  ::dup2(saved_, STDERR_FILENO);
  ::close(saved_);
}

}  // namespace pw::helpers
