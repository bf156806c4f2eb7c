// The chapter list's rows, each kept with the identity of the record it was read from, so
// that listing again reads only the records changed since and parses only those whose text
// changed. A row depends on its record's text alone, so a kept row is what reading the record
// again gives while the file is as it was: its identity unchanged and settled when taken
// (core/file_identity.hpp), or, for a record changed too lately to trust its identity, its
// text unchanged.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/file_identity.hpp"
#include "core/result.hpp"
#include "library/library_commands.hpp"

namespace pw {

// A row and its compact JSON text, as the list's reply writes it.
struct ChapterListRow {
  ChapterListItem item;
  std::string json;
};

class ChapterListRows {
 public:
  using Row = std::shared_ptr<const ChapterListRow>;

  // The row of each chapter folder's record in `chapters`, in the folder's order; none for a
  // folder whose record cannot be read or is no valid record. What was kept for another
  // folder, or for a chapter no longer there, is dropped.
  Result<std::vector<Row>> rows(const std::filesystem::path& chapters);

 private:
  struct Kept {
    FileIdentity identity;
    bool settled = false;
    std::optional<std::string> text;  // kept only while the identity is not settled, within a bound
    Row row;                          // null for no valid record
    bool unparsed = false;            // `text` is new: `row` is yet to be made from it
  };
  using KeptByName = std::unordered_map<std::string, Kept>;

  // What is known of the record of folder `name` without parsing it, from what the last list
  // kept (`last`, taken from) and put in `next`; null when it cannot be read.
  Kept* look(int chapters_fd, const std::string& name, std::chrono::system_clock::time_point now, KeptByName& last,
             KeptByName& next);
  // Parses the unparsed texts, several at a time: a first list of a large library is mostly that.
  void parse(KeptByName& next) const;
  // The texts of records whose identity settled, and of those past the bound of kept texts.
  static void drop_texts(KeptByName& next);

  std::mutex mutex_;
  std::filesystem::path chapters_;
  KeptByName kept_;
};

}  // namespace pw
