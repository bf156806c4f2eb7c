// In automation mode the program takes the chapter source's API from the environment
// (a loopback address): a chapter downloads from the page through the fake server.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { startChapterSource } from "../fakes/chapter-source.mjs";
import { repoRoot, startApp } from "../harness.mjs";

const page = fs.readFileSync(path.join(repoRoot, "tests/fixtures/stand_in_frontend/manual/get-api-key/2.png"));

test("download_chapter reaches the chapter source named by PANELWRIGHT_MANGADEX_API_BASE_URL", async () => {
  const id = "5f1e2d3c-4b5a-4789-8abc-0123456789ab";
  const source = await startChapterSource([
    { id, number: "7", title: "Harbor", manga: "Blue Harbor", files: { "1-a.png": page, "2-b.png": page } },
  ]);
  const app = await startApp({ mangadexApiBaseUrl: source.url });
  try {
    const chapter = await app.invoke("download_chapter", { url: `https://mangadex.org/chapter/${id}`, targetLanguage: "Thai" });
    assert.equal(chapter.chapter_id, id);
    assert.equal(chapter.title, "Chapter 7 - Harbor");
    assert.equal(chapter.manga_title, "Blue Harbor");
    assert.equal(chapter.page_count, 2);
    assert.deepEqual(fs.readFileSync(chapter.pages[1].original_path), page);
    assert.ok(source.requests.includes(`/at-home/server/${id}`), JSON.stringify(source.requests));
  } finally {
    await app.quit();
    await source.close();
  }
});
