// Gemini as slow as the real service often is (30 s for a page with thinking): the window stays
// up through a chapter, a Repair Page and a Vision Fix, each waiting that long for its reply,
// and closes cleanly at the end.
import assert from "node:assert/strict";
import fs from "node:fs";
import { test } from "node:test";
import { startGemini } from "../fakes/gemini.mjs";
import { makeUserFolders, waitUntil } from "../harness.mjs";
import {
  boxOnScreen,
  chipStatuses,
  click,
  drag,
  generatePages,
  openInReader,
  pageFiles,
  selectPage,
  startWithGemini,
  waitForJobEnd,
} from "../scenario.mjs";

const REPLY_DELAY_MS = 30000;
const readJson = (file) => JSON.parse(fs.readFileSync(file, "utf8"));

test("every Gemini reply 30 s late: a chapter, Repair Page and a Vision Fix run to the end", { timeout: 900000 }, async () => {
  const gemini = await startGemini();
  gemini.delayMs = REPLY_DELAY_MS;
  const folders = makeUserFolders();
  const pages = generatePages(folders.root, ["english", "english", "english"]);
  const app = await startWithGemini(gemini, { folders });
  try {
    const chapter = await app.invoke("upload_files", {
      mangaTitle: "Slow Tide",
      chapterTitle: "One",
      filePaths: pages,
      targetLanguage: "Thai",
    });
    await openInReader(app, chapter.chapter_id);

    await click(app, '[data-action="start"]');
    await waitForJobEnd(app, 600000);
    assert.deepEqual(await chipStatuses(app), ["rendered", "rendered", "rendered"]);
    assert.equal(gemini.requests.length, 3);

    // The first recognition missed a line, so Repair Page has something to translate.
    const files = pageFiles(folders, chapter.chapter_id, 0);
    const recognised = readJson(files.ocr);
    fs.writeFileSync(files.ocr, JSON.stringify({ ...recognised, blocks: recognised.blocks.slice(0, -1) }));
    await selectPage(app, 0);
    await click(app, '[data-action="repair-page"]');
    await waitForJobEnd(app, 300000);
    assert.equal(gemini.requests.length, 4, "Repair Page waited for its translation");

    await click(app, '[data-action="vision-fix"]');
    await waitUntil("the OCR boxes over the page", () =>
      app.driver.executeScript("return document.querySelectorAll('.vision-overlay .vision-bbox').length > 0"),
    );
    const first = readJson(files.ocr).blocks[0].id;
    const box = await boxOnScreen(app, first);
    await drag(app, { x: box.left - 4, y: box.top - 4 }, { x: box.right + 4, y: box.bottom + 4 });
    await click(app, '[data-action="apply-vision-fix"]');
    await waitForJobEnd(app, 300000);
    assert.equal(gemini.requests.length, 5, "the Vision Fix waited for its answer");
    const fixed = readJson(files.translation).translations.find((entry) => entry.id === first);
    assert.equal(fixed.translated_text, `Vision Thai ${first}`);

    await app.driver.close().catch(() => {});
    assert.equal(await app.exitStatus(), 0, `the program ended cleanly; its stderr:\n${app.stderr()}`);
  } finally {
    await app.quit();
    await gemini.close();
  }
});
