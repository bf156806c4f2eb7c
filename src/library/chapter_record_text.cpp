#include "library/chapter_record_text.hpp"

#include <list>
#include <mutex>
#include <utility>
#include <vector>

#include "core/json_record.hpp"

namespace pw {
namespace {

namespace fs = std::filesystem;

// A page's object as it stands inside the record's "pages" list, two levels in.
std::string page_text(const MangaPage& page) {
  const std::string alone = json::to_pretty(page);
  std::string nested;
  nested.reserve(alone.size() + alone.size() / 8);
  for (char c : alone) {
    nested += c;
    if (c == '\n') nested += "    ";  // texts hold no raw line breaks: these are the layout's
  }
  return nested;
}

struct ChapterPages {
  fs::path dir;
  std::vector<MangaPage> pages;
  std::vector<std::string> texts;
};

// The pages of the chapters written last, by folder.
class PageTexts {
 public:
  // The list of `pages` laid into `out`, the texts of unchanged pages as kept.
  void append_list(const fs::path& dir, const std::vector<MangaPage>& pages, std::string& out) {
    std::lock_guard lock(mutex_);
    ChapterPages& kept = entry(dir);
    kept.pages.resize(pages.size());
    kept.texts.resize(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
      if (!kept.texts[i].empty() && kept.pages[i] == pages[i]) continue;
      kept.pages[i] = pages[i];
      kept.texts[i] = page_text(pages[i]);
    }
    out += "\n  \"pages\": [";
    const char* separator = "\n    ";
    for (const std::string& text : kept.texts) {
      out += separator;
      out += text;
      separator = ",\n    ";
    }
    out += "\n  ]";
  }

 private:
  static constexpr std::size_t kChapters = 4;

  ChapterPages& entry(const fs::path& dir) {
    for (auto it = chapters_.begin(); it != chapters_.end(); ++it) {
      if (it->dir == dir) {
        chapters_.splice(chapters_.begin(), chapters_, it);
        return chapters_.front();
      }
    }
    if (chapters_.size() == kChapters) chapters_.pop_back();
    chapters_.push_front(ChapterPages{.dir = dir});
    return chapters_.front();
  }

  std::mutex mutex_;
  std::list<ChapterPages> chapters_;
};

PageTexts& page_texts() {
  static PageTexts texts;
  return texts;
}

}  // namespace

std::string chapter_record_text(const fs::path& chapter_dir, ChapterMeta chapter) {
  if (chapter.pages.empty()) return json::to_pretty(chapter);
  // Every field but the pages, as the record's own codec writes them.
  const std::vector<MangaPage> pages = std::exchange(chapter.pages, {});
  const std::string text = json::to_pretty(chapter);
  // The list's key at the record's top level; no text holds a raw line break.
  constexpr std::string_view kEmptyList = "\n  \"pages\": []";
  const auto at = text.find(kEmptyList);
  if (at == std::string::npos) {
    chapter.pages = pages;
    return json::to_pretty(chapter);
  }
  std::string out;
  out.reserve(text.size() + pages.size() * 1024);
  out.append(text, 0, at);
  page_texts().append_list(chapter_dir, pages, out);
  out.append(text, at + kEmptyList.size());
  return out;
}

}  // namespace pw
