// Whether the machine has a GPU the web view can composite with.
#pragma once

#include <filesystem>

namespace pw::shell {

// True when the folder holds a DRM render node ("renderD128" and on). Without one, GL runs on
// a software renderer, and compositing the page through it costs a core or more whenever
// anything on the page moves; plain CPU painting is far cheaper there.
bool gpu_render_node_present(const std::filesystem::path& dri_dir = "/dev/dri");

}  // namespace pw::shell
