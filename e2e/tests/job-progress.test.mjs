// A job seen from the sidebar: a command that fails beside it leaves it running and stoppable;
// its progress counts rendered and failed pages apart; a run whose pages all failed and a
// stopped run are shown as such, and the library calls the chapter unfinished afterwards.
import assert from "node:assert/strict";
import fs from "node:fs";
import { test } from "node:test";
import { Key } from "selenium-webdriver";
import { startGemini } from "../fakes/gemini.mjs";
import { makeUserFolders, waitUntil } from "../harness.mjs";
import { generatePages, openInReader, readChapter, startWithGemini, text, waitForJobEnd } from "../scenario.mjs";
import { click } from "../ui.mjs";

const shown = (app, css) => app.driver.executeScript("return document.querySelector(arguments[0])?.innerText.replace(/\\s+/g, ' ').trim() ?? null", css);
const running = (app) => app.driver.executeScript("return document.querySelector('[data-action=\"stop\"]') !== null");

async function waitForShown(app, css, expected) {
  return waitUntil(`${css} to read ${expected}`, async () => ((await shown(app, css)) === expected ? true : null), 60000, 100);
}

test("a job outlives a failed page image beside it, and ends shown as failed, then as stopped", async () => {
  const gemini = await startGemini();
  let release = () => {};
  let gate = Promise.resolve();
  const hold = () => (gate = new Promise((resolve) => (release = resolve)));
  gemini.answer = async () => {
    await gate;
    return gemini.error(500, "Internal error encountered.", "INTERNAL");
  };
  const folders = makeUserFolders();
  const pages = generatePages(folders.root, ["english", "english", "english", "tiny"]);
  const app = await startWithGemini(gemini, { folders });
  try {
    const translated = await app.invoke("upload_files", { mangaTitle: "Faults", chapterTitle: "Chapter 1", filePaths: pages.slice(0, 3), targetLanguage: "Thai" });
    const broken = await app.invoke("upload_files", { mangaTitle: "Faults", chapterTitle: "Chapter 2", filePaths: pages.slice(3), targetLanguage: "Thai" });
    fs.rmSync(readChapter(folders, broken.chapter_id).pages[0].original_path);

    await openInReader(app, translated.chapter_id);
    hold();
    await click(app, '[data-action="start"]');
    await waitUntil("the first translation request", async () => gemini.requests.length === 1, 60000, 100);
    assert.equal(await shown(app, ".finished-count"), "0/3 finished");

    // Another chapter whose page image cannot be read, opened while the job waits for Gemini.
    await click(app, '[data-action="view-library"]');
    await click(app, `[data-action="open-chapter"][data-id="${broken.chapter_id}"]`);
    await waitUntil("the other chapter, its page image refused", () =>
      app.driver.executeScript(
        `return document.querySelectorAll('.page-strip .page-chip').length === 1 &&
           !document.querySelector('.progress-message').textContent.startsWith('Opened')`,
      ),
    );
    assert.equal(await running(app), true, "Stop is still there");
    for (const action of ["start", "retry-page", "retry-all"]) {
      assert.equal(await app.driver.executeScript(`return document.querySelector('[data-action="${action}"]').disabled`), true, action);
    }

    release();
    await waitForJobEnd(app);
    assert.equal(await shown(app, ".progress-message"), "Completed · 3 failed");
    assert.equal(await shown(app, ".stage-label"), "Completed with failures");
    assert.equal(await shown(app, ".finished-count"), "0/3 finished · 3 failed");
    assert.match(await shown(app, ".progress-head"), /^0\/3 pages 0%$/);
    assert.equal(await app.driver.executeScript("return document.querySelector('.progress-failed').style.width"), "100%");

    hold();
    const before = gemini.requests.length;
    await click(app, '[data-action="resume-unfinished"]');
    await waitUntil("the resumed page's request", async () => gemini.requests.length > before, 60000, 100);
    await click(app, '[data-action="stop"]');
    release();
    await waitForJobEnd(app);
    await waitForShown(app, ".stage-label", "Stopped");
    assert.equal(await shown(app, ".progress-message"), "Stopped after current page.");

    await click(app, '[data-action="view-library"]');
    const row = await shown(app, `.library-row:has([data-id="${translated.chapter_id}"]) .library-row-text span`);
    assert.equal(row, "0/3 rendered · unfinished");
    assert.equal(readChapter(folders, translated.chapter_id).status, "processing");
  } finally {
    release();
    await app.quit();
    await gemini.close();
  }
});

test("Escape leaves vision-fix mode", async () => {
  const gemini = await startGemini();
  const folders = makeUserFolders();
  const app = await startWithGemini(gemini, { folders });
  try {
    const chapter = await app.invoke("upload_files", {
      mangaTitle: "Keys",
      chapterTitle: "Chapter 1",
      filePaths: generatePages(folders.root, ["english"]),
      targetLanguage: "Thai",
    });
    await app.invoke("process_page", { chapterId: chapter.chapter_id, pageIndex: 0, targetLanguage: "Thai" });
    await openInReader(app, chapter.chapter_id);
    await click(app, '[data-action="vision-fix"]');
    await waitUntil("the OCR boxes", () => app.driver.executeScript("return document.querySelector('.vision-overlay') !== null"));
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
    await waitUntil("vision mode off", () => app.driver.executeScript("return document.querySelector('.vision-overlay') === null"));
    assert.equal(await text(app, ".progress-message"), "Vision Fix cancelled.");
  } finally {
    await app.quit();
    await gemini.close();
  }
});
