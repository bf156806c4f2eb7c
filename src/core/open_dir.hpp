// A folder open for reading its entries, closed when the handle goes.
#pragma once

#include <dirent.h>

#include <memory>

namespace pw {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using OpenDir = std::unique_ptr<DIR, DirCloser>;

// Whether an entry is "." or "..", which every folder lists.
inline bool is_dot_or_dot_dot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace pw
