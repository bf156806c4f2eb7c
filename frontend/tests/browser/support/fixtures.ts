// Chapters, settings and page images for the browser tests and the benchmark.

export function pageImage(pageNumber: number, width = 1000, height = 1500): string {
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">
  <rect width="100%" height="100%" fill="#fbfaf7"/>
  <rect x="40" y="40" width="${width - 80}" height="${height * 0.42}" fill="none" stroke="#222" stroke-width="6"/>
  <rect x="40" y="${height * 0.47}" width="${width * 0.44}" height="${height * 0.49}" fill="none" stroke="#222" stroke-width="6"/>
  <rect x="${width * 0.52}" y="${height * 0.47}" width="${width * 0.44}" height="${height * 0.49}" fill="none" stroke="#222" stroke-width="6"/>
  <ellipse cx="${width * 0.3}" cy="${height * 0.18}" rx="${width * 0.16}" ry="${height * 0.07}" fill="#fff" stroke="#222" stroke-width="4"/>
  <text x="${width * 0.3}" y="${height * 0.19}" font-size="${width * 0.04}" text-anchor="middle" font-family="sans-serif">Page ${pageNumber}</text>
</svg>`;
  return `data:image/svg+xml;base64,${Buffer.from(svg).toString("base64")}`;
}

const STATUSES = ["rendered", "translated", "ocr_done", "failed", "pending", "downloaded"];

export function chapterFixture(pageCount: number, title = "Lantern Harbor - Chapter 44") {
  return {
    chapter_id: "lantern-harbor-44",
    source_url: "https://mangadex.org/chapter/5b0c9d3e-1111-4222-8333-944445555666",
    title,
    manga_title: "Lantern Harbor",
    target_language: "Thai",
    page_count: pageCount,
    current_page: 0,
    status: "processing",
    created_at: "2026-12-17T01:00:00Z",
    updated_at: "2026-12-17T02:00:00Z",
    pages: Array.from({ length: pageCount }, (_, index) => ({
      index,
      original_path: `/data/lantern-harbor-44/source/page_${String(index + 1).padStart(3, "0")}.jpg`,
      status: index < 3 ? STATUSES[index] : STATUSES[index % STATUSES.length],
      review_count: index === 0 ? 2 : 0,
      warning_count: index === 0 ? 1 : 0,
      error: index % STATUSES.length === 3 ? "Render failed: inkpress exited with status 1" : null,
      manual_translation_missing: index === 5,
      token_usage:
        index % 2 === 0
          ? { provider: "Google Gemini", model: "gemini-3.1-flash-lite", prompt_tokens: 1840, completion_tokens: 512, thinking_tokens: 0, total_tokens: 2352 }
          : null,
    })),
    token_usage: { provider: "Google Gemini", model: "gemini-3.1-flash-lite", prompt_tokens: 18400, completion_tokens: 5120, thinking_tokens: 2048, total_tokens: 25568 },
  };
}

export function libraryFixture(count: number) {
  return Array.from({ length: count }, (_, i) => ({
    chapter_id: `chapter-${i}`,
    title: `Chapter ${(i % 40) + 1}`,
    manga_title: `Series ${Math.floor(i / 40)}`,
    source_url: "uploaded",
    page_count: 24,
    rendered_count: i % 25,
    status: "processing",
    updated_at: `2026-12-${String((i % 28) + 1).padStart(2, "0")}T00:00:00Z`,
  }));
}

export const SETTINGS_WITH_KEY = {
  has_api_key: true,
  masked_api_key: "AIza...wxyz",
  api_key_source: "settings",
  model: "gemini-3.1-flash-lite",
  vision_model: "gemini-3.1-flash-lite",
  target_language: "Thai",
  temperature: 0.5,
  thinking_level: "off",
  vision_temperature: 0.5,
  vision_thinking_level: "low",
};

/** A chapter reference download_chapter takes. */
export const CHAPTER_URL = "https://mangadex.org/chapter/5b0c9d3e-1111-4222-8333-944445555666";
