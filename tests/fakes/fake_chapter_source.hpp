// The web chapter source's API (MangaDex) on 127.0.0.1, answering with the real JSON shapes:
//   /at-home/server/{id}          {"result":"ok","baseUrl":...,"chapter":{"hash","data","dataSaver"}}
//   /chapter/{id}?includes[]=manga {"result":"ok","response":"entity","data":{...,"relationships":[...]}}
//   {baseUrl}/data/{hash}/{file}  the page images
// It serves its own images unless a chapter names another baseUrl, and records every request.
//
//   fakes::FakeChapterSource source;
//   fakes::SourceChapter chapter{.id = "...", .files = {"1-a.png", "2-b.jpg"}};
//   source.add(chapter);
//   context.mangadex_api_base_url = source.url();
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fakes/fake_web_site.hpp"

namespace pw::fakes {

struct SourceChapter {
  std::string id;
  std::string hash = "c0ffee";
  std::vector<std::string> files;           // page file names, in page order
  std::optional<std::string> base_url;      // the at-home baseUrl; this server when absent
  nlohmann::json chapter_number = "12";     // a string, or null
  nlohmann::json chapter_title = "Return";  // a string, or null
  // The manga relationship's `title` as JSON text: a language map, or "[]" as the API
  // sometimes writes an empty one; no manga relationship when absent.
  std::optional<std::string> manga_title_json = R"({"en":"Blue Harbor","ja":"青い港"})";
  int metadata_status = 200;  // another status makes the metadata request fail
};

class FakeChapterSource {
 public:
  std::string url() const { return site_.url(); }
  FakeWebSite& site() { return site_; }

  void add(const SourceChapter& chapter) {
    site_.serve("/at-home/server/" + chapter.id, at_home_json(chapter), "application/json");
    if (chapter.metadata_status == 200) {
      site_.serve("/chapter/" + chapter.id, chapter_json(chapter), "application/json");
    } else {
      site_.serve("/chapter/" + chapter.id, R"({"result":"error","errors":[]})", "application/json",
                  chapter.metadata_status);
    }
    for (const auto& file : chapter.files) site_.serve(image_path(chapter, file), image_bytes(file), "image/png");
  }

  static std::string image_path(const SourceChapter& chapter, const std::string& file) {
    return "/data/" + chapter.hash + "/" + file;
  }
  // The bytes served for a page file: recognisable in the downloaded copy.
  static std::string image_bytes(const std::string& file) { return "\x89PNG\r\n\x1a\n" + file; }

 private:
  std::string at_home_json(const SourceChapter& chapter) const {
    nlohmann::ordered_json reply = {
        {"result", "ok"},
        {"baseUrl", chapter.base_url.value_or(url())},
        {"chapter", {{"hash", chapter.hash}, {"data", chapter.files}, {"dataSaver", chapter.files}}},
    };
    return reply.dump();
  }

  static std::string chapter_json(const SourceChapter& chapter) {
    nlohmann::ordered_json relationships = nlohmann::ordered_json::array();
    relationships.push_back({{"id", "0a1b2c3d-0000-4000-8000-000000000001"}, {"type", "scanlation_group"}});
    if (chapter.manga_title_json) {
      relationships.push_back({{"id", "0a1b2c3d-0000-4000-8000-000000000002"},
                               {"type", "manga"},
                               {"attributes",
                                {{"title", nlohmann::ordered_json::parse(*chapter.manga_title_json)},
                                 {"altTitles", nlohmann::ordered_json::array({{{"ja-ro", "Aoi Minato"}}})},
                                 {"description", nlohmann::ordered_json::array()},
                                 {"links", nullptr},
                                 {"originalLanguage", "ja"},
                                 {"status", "ongoing"}}}});
    }
    relationships.push_back({{"id", "0a1b2c3d-0000-4000-8000-000000000003"}, {"type", "user"}});
    nlohmann::ordered_json reply = {
        {"result", "ok"},
        {"response", "entity"},
        {"data",
         {{"id", chapter.id},
          {"type", "chapter"},
          {"attributes",
           {{"volume", "2"},
            {"chapter", chapter.chapter_number},
            {"title", chapter.chapter_title},
            {"translatedLanguage", "en"},
            {"externalUrl", nullptr},
            {"publishAt", "2024-03-01T10:00:00+00:00"},
            {"pages", chapter.files.size()},
            {"version", 1}}},
          {"relationships", relationships}}},
    };
    return reply.dump();
  }

  FakeWebSite site_;
};

}  // namespace pw::fakes
