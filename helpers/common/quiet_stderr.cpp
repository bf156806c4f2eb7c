/*
 * Redirects the descriptor itself, so direct writes are silenced too; nested objects must end in
 * reverse order, each restoring what it found.
 */
#include "common/quiet_stderr.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace pw::helpers {

QuietStandardError::QuietStandardError() : saved_(::dup(STDERR_FILENO)) {
  const UniqueFd null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  if (null.valid()) ::dup2(null.get(), STDERR_FILENO);
}

QuietStandardError::~QuietStandardError() {
  if (saved_.valid()) ::dup2(saved_.get(), STDERR_FILENO);
}

}  // namespace pw::helpers
