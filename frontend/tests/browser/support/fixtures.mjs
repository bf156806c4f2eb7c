// Chapters, settings and page images for the browser tests and the benchmark.

import { randomBytes } from "node:crypto";
import { deflateSync } from "node:zlib";

/** An SVG page as a data URL. @param {number} pageNumber */
export function pageImage(pageNumber, width = 1000, height = 1500) {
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

/** @param {number} pageCount */
export function chapterFixture(pageCount, title = "Lantern Harbor - Chapter 44") {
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

/** @param {number} count */
export function libraryFixture(count) {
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

/**
 * A grey page of noise as a PNG data URL, about as large as a scanned page (the noise keeps
 * it from compressing).
 * @param {number} width @param {number} height
 */
export function scannedPageImage(width = 760, height = 1100) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  /** @param {Buffer} bytes */
  const crc32 = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  /** @param {string} type @param {Buffer} data */
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, "ascii");
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 0, 0, 0, 0], 8);
  const raw = randomBytes((width + 1) * height);
  for (let i = 0; i < raw.length; i++) raw[i] = i % (width + 1) === 0 ? 0 : 160 + (raw[i] >>> 2);
  const png = Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", ihdr),
    chunk("IDAT", deflateSync(raw)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
  return `data:image/png;base64,${png.toString("base64")}`;
}

/** A "task-progress" payload for the fixture chapter. */
export const PROGRESS_EVENT = {
  active: true,
  chapterId: "lantern-harbor-44",
  pageIndex: 1,
  pageCount: 300,
  stage: "translate",
  stageLabel: "Translating",
  pageWeightPercent: 35,
  overallPercent: 12,
  indeterminate: true,
  message: "Gemini is translating. This step can take a while.",
};
