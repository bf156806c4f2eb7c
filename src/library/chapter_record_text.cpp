#include "library/chapter_record_text.hpp"

#include <algorithm>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/json_record.hpp"
#include "core/text.hpp"

namespace pw {
namespace {

namespace fs = std::filesystem;

// The list's key at the record's top level, as written for no pages; no text holds a raw line
// break.
constexpr std::string_view kEmptyList = "\n  \"pages\": []";

// A page's object, alone, as it stands inside the record's "pages" list, two levels in.
std::string nested(const std::string& alone) {
  std::string nested;
  nested.reserve(alone.size() + alone.size() / 8);
  for (char c : alone) {
    nested += c;
    if (c == '\n') nested += "    ";  // texts hold no raw line breaks: these are the layout's
  }
  return nested;
}

using SharedText = std::shared_ptr<const std::string>;

// What reading `text` back gives; nothing for a text that is not UTF-8, so that a read of it
// is never answered from here and checks it.
template <class T>
std::optional<T> read_back(const std::string& text) {
  if (!is_valid_utf8(text)) return std::nullopt;
  auto read = json::read<T>(text);
  return read ? std::optional<T>(std::move(*read)) : std::nullopt;
}

using KeptPage = SharedPage<MangaPage>;

struct ChapterPages {
  fs::path dir;
  std::string chapter_id;
  // Copies of the pages written, never pages of a caller's list, which the caller may change.
  std::vector<KeptPage> pages;
  std::vector<SharedText> texts;
  // Each page's compact text, made when first asked for; empty till then.
  std::vector<std::string> compact;
  // The record's text without its pages, and where the empty list stands in it.
  SharedText fields_text;
  std::size_t at = 0;
  // What reading the record back gives: each page's text and the other fields', read once when
  // written; a page that reads back as written is the same page as in `pages`.
  std::vector<KeptPage> pages_read;
  std::optional<ChapterMeta> fields_read;

  // The text last made, in the order it is written; empty when none was made.
  std::vector<std::string_view> pieces() const {
    std::vector<std::string_view> out;
    if (!fields_text) return out;
    const std::string_view fields = *fields_text;
    out.reserve(texts.size() * 2 + 4);
    out.push_back(fields.substr(0, at));
    out.push_back("\n  \"pages\": [");
    std::string_view separator = "\n    ";
    for (const SharedText& text : texts) {
      out.push_back(separator);
      out.push_back(*text);
      separator = ",\n    ";
    }
    out.push_back("\n  ]");
    out.push_back(fields.substr(at + kEmptyList.size()));
    return out;
  }
};

// Whether `text` is the pieces one after another.
bool same_text(std::string_view text, const std::vector<std::string_view>& pieces) {
  for (std::string_view piece : pieces) {
    if (!text.starts_with(piece)) return false;
    text.remove_prefix(piece.size());
  }
  return text.empty();
}

// The pages of the chapters written last, by folder.
class PageTexts {
 public:
  // `fields_text` (the record's text without its pages) with the list of `pages` laid in at
  // `at`, the texts of unchanged pages as kept.
  ChapterRecordText record_text(const fs::path& dir, std::string_view chapter_id, std::string fields_text,
                                std::size_t at, const PageList& pages) {
    std::lock_guard lock(mutex_);
    ChapterPages& kept = entry(dir);
    kept.chapter_id = chapter_id;
    update_pages(kept, pages);
    kept.fields_read = read_back<ChapterMeta>(fields_text);
    kept.fields_text = std::make_shared<const std::string>(std::move(fields_text));
    kept.at = at;
    std::vector<SharedText> held;
    held.reserve(kept.texts.size() + 1);
    held.push_back(kept.fields_text);
    held.insert(held.end(), kept.texts.begin(), kept.texts.end());
    return ChapterRecordText(std::move(held), kept.pieces());
  }

  // The record `text` reads as, when it is the text last written for `dir`.
  std::optional<ChapterMeta> record_read(const fs::path& dir, std::string_view text) {
    std::lock_guard lock(mutex_);
    const auto it = std::ranges::find(chapters_, dir, &ChapterPages::dir);
    if (it == chapters_.end() || !it->fields_read || !same_text(text, it->pieces())) return std::nullopt;
    ChapterMeta record = *it->fields_read;
    record.pages.reserve(it->pages_read.size());
    for (const KeptPage& page : it->pages_read) {
      if (!page) return std::nullopt;
      record.pages.push_back(page);
    }
    return record;
  }

  // Appends `json::to_compact(pages)`, the texts of pages as last written for the chapter
  // `chapter_id` made once and kept.
  void append_compact(std::string& out, std::string_view chapter_id, const PageList& pages) {
    std::lock_guard lock(mutex_);
    const auto it = std::ranges::find(chapters_, chapter_id, &ChapterPages::chapter_id);
    ChapterPages* kept = it == chapters_.end() ? nullptr : &*it;
    std::deque<std::string> made;  // the texts of pages not as kept
    std::vector<std::string_view> texts;
    texts.reserve(pages.size());
    std::size_t bytes = pages.size() + 2;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      std::string* text = nullptr;
      if (kept && i < kept->pages.size() && kept->texts[i] && same_page(kept->pages[i], pages.shared(i))) {
        text = &kept->compact[i];
        if (text->empty()) *text = json::to_compact(pages[i]);
      } else {
        text = &made.emplace_back(json::to_compact(pages[i]));
      }
      texts.push_back(*text);
      bytes += text->size();
    }
    out.reserve(out.size() + bytes);
    out += '[';
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (i > 0) out += ',';
      out += texts[i];
    }
    out += ']';
  }

 private:
  static constexpr std::size_t kChapters = 4;

  // The same page, or an equal one.
  static bool same_page(const KeptPage& kept, const KeptPage& page) {
    return kept.get() == page.get() || (kept && *kept == *page);
  }

  static void update_pages(ChapterPages& kept, const PageList& pages) {
    kept.pages.resize(pages.size());
    kept.texts.resize(pages.size());
    kept.pages_read.resize(pages.size());
    kept.compact.resize(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const MangaPage& page = pages[i];
      if (kept.texts[i] && same_page(kept.pages[i], pages.shared(i))) continue;
      kept.pages[i] = KeptPage(page);
      const std::string alone = json::to_pretty(page);
      auto read = read_back<MangaPage>(alone);
      kept.pages_read[i] = !read ? KeptPage() : *read == page ? kept.pages[i] : KeptPage(std::move(*read));
      kept.texts[i] = std::make_shared<const std::string>(nested(alone));
      kept.compact[i].clear();
    }
  }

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

ChapterRecordText::ChapterRecordText(std::string whole) : held_{std::make_shared<const std::string>(std::move(whole))} {
  pieces_.push_back(*held_.front());
}

ChapterRecordText::ChapterRecordText(std::vector<std::shared_ptr<const std::string>> held,
                                     std::vector<std::string_view> pieces)
    : held_(std::move(held)), pieces_(std::move(pieces)) {}

ChapterMeta chapter_fields(const ChapterMeta& chapter) {
  ChapterMeta fields;
  const auto copy = [&](const auto& field) {
    if constexpr (!std::is_same_v<decltype(field.member), decltype(&ChapterMeta::pages)>) {
      field.of(fields) = field.of(chapter);
    }
  };
  std::apply([&](const auto&... field) { (copy(field), ...); }, json::Record<ChapterMeta>::fields);
  return fields;
}

ChapterRecordText chapter_record_text(const fs::path& chapter_dir, const ChapterMeta& chapter, const PageList& pages) {
  ChapterMeta fields = chapter_fields(chapter);
  std::string text = json::to_pretty(fields);
  const auto at = pages.empty() ? std::string::npos : text.find(kEmptyList);
  if (at == std::string::npos) {
    fields.pages = pages;
    return ChapterRecordText(json::to_pretty(fields));
  }
  return page_texts().record_text(chapter_dir, chapter.chapter_id, std::move(text), at, pages);
}

std::optional<ChapterMeta> chapter_record_read(const fs::path& chapter_dir, std::string_view text) {
  return page_texts().record_read(chapter_dir, text);
}

void append_compact_pages(std::string& out, std::string_view chapter_id, const PageList& pages) {
  page_texts().append_compact(out, chapter_id, pages);
}

}  // namespace pw
