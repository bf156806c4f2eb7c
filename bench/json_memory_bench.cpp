// The JSON reader's memory and speed on documents of several shapes, beside nlohmann::json
// parsing the same text: `Document` parses a whole value (`json::parse`), `Record` reads the
// record the program reads such a text as (`json::read<T>`). Counters over the text's size:
// `peak_per_input_byte`, the most heap in use during the read, and `kept_per_input_byte`, what
// the result holds (both counted by this program's operator new). The shapes are 20 MB each,
// but for a 60 MB model reply and a 190 MB chapter-source reply.
#include <malloc.h>

#include <any>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/json_record.hpp"
#include "core/json_value.hpp"
#include "library/mangadex_records.hpp"
#include "records/ocr_records.hpp"
#include "records/translation_payload.hpp"

namespace {

std::atomic<std::size_t> heap_bytes{0};
std::atomic<std::size_t> peak_heap_bytes{0};

}  // namespace

void* operator new(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  const std::size_t now = heap_bytes += malloc_usable_size(p);
  std::size_t peak = peak_heap_bytes.load();
  while (now > peak && !peak_heap_bytes.compare_exchange_weak(peak, now)) {
  }
  return p;
}

void operator delete(void* p) noexcept {
  if (!p) return;
  heap_bytes -= malloc_usable_size(p);
  std::free(p);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace pw {
namespace {

struct PageText {
  uint64_t page = 0;
  std::string text;
};

}  // namespace

template <>
struct json::Record<PageText> {
  static constexpr std::string_view name = "PageText";
  static constexpr auto fields = std::tuple{json::field("page", &PageText::page), json::field("text", &PageText::text)};
};

namespace {

constexpr std::size_t kShapeBytes = 20u << 20;

// Repeats `item` (with its index) inside one array until the text reaches `bytes`.
std::string document(const std::string& item, std::size_t bytes = kShapeBytes) {
  std::string text = "[";
  for (std::size_t i = 0; text.size() < bytes; ++i) {
    if (i) text += ',';
    text += fmt::format(fmt::runtime(item), i % 1000);
  }
  return text + "]";
}

std::string small_numbers() { return document("{}"); }
std::string ocr_blocks() {
  return document(R"({{"id":"b{:03}","text":"Hello there","bbox":[12.5,40.25,310.0,58.75],"confidence":0.93}})");
}
std::string long_texts() {
  return document(R"({{"page":{},"text":"A line of translated text that runs long enough."}})");
}
// Texts of 64 KiB with escapes in them.
std::string large_strings() {
  std::string line;
  while (line.size() < (64u << 10)) line += R"(A line of \"quoted\" text,\nthen caf\u00e9 \ud83d\ude00 and more. )";
  return document("\"" + line + "{}\"");
}
// Records nested eight deep, as API replies nest attributes and relationships.
std::string deep_objects() {
  std::string item = R"({{"id":{0},"type":"leaf","tags":["a","b"]}})";
  for (const char* key : {"attributes", "relationships", "data", "manga", "cover", "author", "group", "node"}) {
    item = fmt::format(R"({{{{"id":{{0}},"type":"{}","{}":{}}}}})", key, key, item);
  }
  return document(item);
}
std::string translations_of(std::size_t bytes) {
  return R"({"page_summary":"A page.","translations":)" +
         document(R"({{"id":"b{:03}","source_text":"Hello there","translated_text":"Bonjour, vous là-bas",)"
                  R"("confidence":0.9,"needs_review":false,"notes":null}})",
                  bytes) +
         "}";
}
std::string translations() { return translations_of(kShapeBytes); }
// A model's reply of 60 MB: the translations as one escaped text in the reply's envelope.
std::string gemini_reply() {
  return R"({"candidates":[{"content":{"parts":[{"text":)" +
         json::dump_compact(json::Json(translations_of(52u << 20))) +
         R"(}],"role":"model"}}],"usageMetadata":{"promptTokenCount":12,"totalTokenCount":40}})";
}
// The chapter source's at-home reply of 190 MB: page file names in two lists.
std::string chapter_source_reply() {
  const std::string name = R"("{:04}-9f1c0e6f3a7b4d2e8c5a1b0d9e8f7a6b5c4d3e2f1a0b9c8d7e6f5a4b3c2d1e0f.png")";
  return R"({"result":"ok","baseUrl":"https://uploads.example.org","chapter":{"hash":"9f1c0e6f3a7b4d2e",)"
         R"("data":)" +
         document(name, 95u << 20) + R"(,"dataSaver":)" + document(name, 95u << 20) + "}}";
}

template <class Parse>
void measure(benchmark::State& state, const std::string& text, Parse parse) {
  double peak = 0, kept = 0;
  const double size = static_cast<double>(text.size());
  for (auto _ : state) {
    const std::size_t before = heap_bytes.load();
    peak_heap_bytes = before;
    auto parsed = parse(text);
    kept = static_cast<double>(heap_bytes.load() - before) / size;
    peak = static_cast<double>(peak_heap_bytes.load() - before) / size;
    benchmark::DoNotOptimize(parsed);
  }
  state.counters["peak_per_input_byte"] = peak;
  state.counters["kept_per_input_byte"] = kept;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_Document(benchmark::State& state, std::string (*make)()) {
  measure(state, make(), [](const std::string& text) { return json::parse(text); });
}

template <class T>
std::any read_record(const std::string& text) {
  return json::read<T>(text);
}

void BM_Record(benchmark::State& state, std::string (*make)(), std::any (*read)(const std::string&)) {
  measure(state, make(), read);
}

void BM_Nlohmann(benchmark::State& state, std::string (*make)()) {
  measure(state, make(), [](const std::string& text) { return nlohmann::ordered_json::parse(text); });
}

#define SHAPE(shape, record)                                                                                      \
  BENCHMARK_CAPTURE(BM_Document, shape, shape)->Unit(benchmark::kMillisecond)->Iterations(3);                     \
  BENCHMARK_CAPTURE(BM_Record, shape, shape, &read_record<record>)->Unit(benchmark::kMillisecond)->Iterations(3); \
  BENCHMARK_CAPTURE(BM_Nlohmann, shape, shape)->Unit(benchmark::kMillisecond)->Iterations(3)

SHAPE(small_numbers, std::vector<uint64_t>);
SHAPE(ocr_blocks, std::vector<OcrBlock>);
SHAPE(long_texts, std::vector<PageText>);
SHAPE(large_strings, std::vector<std::string>);
SHAPE(translations, TranslationPayload);
SHAPE(chapter_source_reply, AtHomeResponse);
BENCHMARK_CAPTURE(BM_Document, deep_objects, deep_objects)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Nlohmann, deep_objects, deep_objects)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Document, gemini_reply, gemini_reply)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Nlohmann, gemini_reply, gemini_reply)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace pw
