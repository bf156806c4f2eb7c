#include "library/system_opener.hpp"

#include "core/child_process.hpp"
#include "core/files.hpp"

namespace pw {

Result<OpenerRun> run_opener(const SystemOpener& opener, std::string_view target) {
  // The opened application may outlive the opener; it writes to our streams, not to a pipe.
  ProcessOptions options;
  options.capture_output = false;
  const auto run = TRY(run_process(opener.program, {"open", std::string(target)}, options));
  return OpenerRun{run.succeeded()};
}

Status open_folder(const SystemOpener& opener, const std::filesystem::path& folder) {
  TRY(create_dirs(folder));
  const OpenerRun run = TRY(with_context(run_opener(opener, folder.native()), "Could not open folder"));
  if (!run.succeeded) return fail("Could not open folder in file manager");
  return ok();
}

}  // namespace pw
