// Quality reports as last read, by file, so that a chapter's refresh reads again only the
// reports that changed. A report is taken as read when its identity is as it was and was
// settled when read (core/file_identity.hpp). A report in a folder the pass's probe watches
// is taken as read, without a look at the file, when no notice came for it since that read.
#pragma once

#include <filesystem>
#include <optional>

#include "core/file_identity.hpp"
#include "library/chapter_store.hpp"

namespace pw {

// `read_quality_metadata` of the report, from the last read when it has not changed since.
std::optional<QualityMetadata> cached_quality_metadata(const std::filesystem::path& report);
// The same for the report `name` in `folder`, a folder `files` may have looked at.
std::optional<QualityMetadata> cached_quality_metadata(std::string_view folder, std::string_view name,
                                                       const FileProbe& files);

}  // namespace pw
