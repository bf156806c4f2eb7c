// Faults a user meets: Gemini failing now and then, the program killed in the middle of a
// chapter, and a chapter title that is HTML.
import assert from "node:assert/strict";
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { By } from "selenium-webdriver";
import { startChapterSource } from "../fakes/chapter-source.mjs";
import { startGemini } from "../fakes/gemini.mjs";
import { makeUserFolders, waitUntil } from "../harness.mjs";
import {
  chipStatuses,
  click,
  generatePages,
  openInReader,
  pageFiles,
  programPid,
  readChapter,
  readerImages,
  selectPage,
  text,
  waitForJobEnd,
  waitForPageShown,
  startWithGemini,
} from "../scenario.mjs";

let gemini;
let pages;
before(async () => {
  gemini = await startGemini();
  pages = generatePages(makeUserFolders().root, ["english", "dark_panel", "english", "thai"]);
});
after(() => gemini.close());

async function uploadedChapter(app, chapterTitle, filePaths = pages) {
  return app.invoke("upload_files", { mangaTitle: "Faults", chapterTitle, filePaths, targetLanguage: "Thai" });
}

test("Gemini overloaded: a passing 503 is retried; one that persists fails its page, the queue goes on, Retry page mends it", async () => {
  const folders = makeUserFolders();
  const overload = "The model is overloaded. Please try again later.";
  // The second request fails once and its retry gets through; from the fourth on, one page's
  // request and all its retries fail. Retry-After: 0 keeps the retries quick.
  let served = 0;
  let persistent = 4;
  const overloaded = () => gemini.error(503, overload, "UNAVAILABLE", { "retry-after": "0" });
  gemini.answer = () => {
    served += 1;
    if (served === 2) return overloaded();
    if (served >= 4 && persistent > 0) return (persistent -= 1), overloaded();
    return undefined;
  };
  const app = await startWithGemini(gemini, { folders });
  try {
    const chapter = await uploadedChapter(app, "Overloaded");
    await openInReader(app, chapter.chapter_id);
    await click(app, '[data-action="start"]');
    await waitForJobEnd(app);

    const record = readChapter(folders, chapter.chapter_id);
    const failed = record.pages.filter((page) => page.status === "failed").map((page) => page.index);
    const rendered = record.pages.filter((page) => page.status === "rendered").map((page) => page.index);
    assert.equal(failed.length, 1, JSON.stringify(record.pages));
    assert.ok(rendered.some((index) => index > failed[0]), `the queue went on after page ${failed[0] + 1}`);
    assert.equal(failed.length + rendered.length, pages.length);
    for (const index of failed) assert.match(record.pages[index].error, /overloaded/);
    assert.deepEqual(await chipStatuses(app), record.pages.map((page) => page.status));

    const broken = failed[0];
    await selectPage(app, broken);
    assert.match(await text(app, ".page-status .error-line"), /overloaded/);
    assert.match(await text(app, ".page-status .page-status-line"), /Status: failed/);

    served = 0;
    gemini.answer = () => undefined;
    for (const index of failed) {
      await selectPage(app, index);
      await click(app, '[data-action="retry-page"]');
      await waitUntil(`page ${index + 1} rendered again`, async () =>
        readChapter(folders, chapter.chapter_id).pages[index].status === "rendered", 60000);
      await waitForJobEnd(app);
    }
    const mended = readChapter(folders, chapter.chapter_id);
    assert.deepEqual(mended.pages.map((page) => page.status), pages.map(() => "rendered"));
    assert.ok(mended.pages.every((page) => !page.error), JSON.stringify(mended.pages));
    assert.deepEqual(await chipStatuses(app), pages.map(() => "rendered"));
    assert.equal(await text(app, ".page-status .error-line"), null);
    for (const index of failed) assert.ok(fs.existsSync(pageFiles(folders, chapter.chapter_id, index).rendered));
    const images = await readerImages(app, chapter.chapter_id, failed.at(-1));
    assert.equal(images.shown, images.translated);
    assert.notEqual(images.translated, images.source);
  } finally {
    gemini.answer = () => undefined;
    await app.quit();
  }
});

const digest = (file) => crypto.createHash("sha256").update(fs.readFileSync(file)).digest("hex");

test("killed with SIGKILL in the middle of a chapter: chapter.json intact, rendered pages kept, Resume finishes the rest", async () => {
  const folders = makeUserFolders();
  // The third page's translation never comes back while the program lives.
  let release;
  const held = new Promise((resolve) => (release = resolve));
  let served = 0;
  gemini.answer = () => ((served += 1) === 3 ? held : undefined);
  const first = await startWithGemini(gemini, { folders });
  let chapterId;
  try {
    chapterId = (await uploadedChapter(first, "Interrupted")).chapter_id;
    await openInReader(first, chapterId);
    await click(first, '[data-action="start"]');
    await waitUntil("the third page's translation request", async () => served >= 3, 60000, 100);
    const pid = programPid(first);
    assert.ok(pid, "the program's process");
    process.kill(pid, "SIGKILL");
    assert.equal(await first.exitStatus(), 128 + 9);
  } finally {
    await first.quit();
    release();
  }

  const record = readChapter(folders, chapterId);
  assert.deepEqual(record.pages.slice(0, 2).map((page) => page.status), ["rendered", "rendered"]);
  assert.notEqual(record.pages[2].status, "rendered");
  assert.equal(record.pages[3].status, "downloaded");
  const kept = [0, 1].map((index) => digest(pageFiles(folders, chapterId, index).rendered));
  assert.equal(fs.existsSync(pageFiles(folders, chapterId, 3).rendered), false);

  gemini.answer = () => undefined;
  const requestsBefore = gemini.requests.length;
  const second = await startWithGemini(gemini, { folders });
  try {
    await openInReader(second, chapterId);
    assert.deepEqual((await chipStatuses(second)).slice(0, 2), ["rendered", "rendered"]);
    await click(second, '[data-action="resume-unfinished"]');
    await waitForJobEnd(second);
    assert.deepEqual(await chipStatuses(second), pages.map(() => "rendered"));
    const resumed = readChapter(folders, chapterId);
    assert.deepEqual(resumed.pages.map((page) => page.status), pages.map(() => "rendered"));
    assert.equal(gemini.requests.length - requestsBefore, 2, "only the two unfinished pages are translated");
    assert.deepEqual([0, 1].map((index) => digest(pageFiles(folders, chapterId, index).rendered)), kept);
    for (const index of [2, 3]) assert.ok(fs.existsSync(pageFiles(folders, chapterId, index).rendered));
  } finally {
    await second.quit();
  }
});

test("a chapter titled with HTML is shown as text, and no script of it runs", async () => {
  const title = "<img src=x onerror=alert(1)>";
  const id = "7c0de000-1111-4222-8333-444455556666";
  const [page] = generatePages(makeUserFolders().root, ["tiny"]);
  const source = await startChapterSource([{ id, number: "1", title, manga: title, files: { "1.png": fs.readFileSync(page) } }]);
  const folders = makeUserFolders();
  const app = await startWithGemini(gemini, { folders, mangadexApiBaseUrl: source.url });
  try {
    await app.driver.executeScript("window.__alerts = []; window.alert = (text) => window.__alerts.push(String(text));");
    const input = await app.driver.findElement(By.css("#url-input"));
    await input.sendKeys(`https://mangadex.org/chapter/${id}`);
    await click(app, '[data-action="start"]');
    await waitForJobEnd(app);
    const record = readChapter(folders, id);
    assert.equal(record.title, `Chapter 1 - ${title}`);
    assert.equal(record.manga_title, title);

    await click(app, '[data-action="view-library"]');
    await click(app, '.library-group:not(.expanded) [data-action="toggle-library-group"]');
    const shown = await app.driver.executeScript("return document.querySelector('#app').innerText");
    assert.ok(shown.includes(`Chapter 1 - ${title}`), shown);
    assert.ok(shown.includes(title));
    await click(app, `[data-action="open-chapter"][data-id="${id}"]`);
    await waitForPageShown(app, 0);
    const injected = await app.driver.executeScript(
      "return [...document.querySelectorAll('img, [onerror]')].filter((node) => node.getAttribute('src') === 'x' || node.hasAttribute('onerror')).length",
    );
    assert.equal(injected, 0);
    assert.deepEqual(await app.driver.executeScript("return window.__alerts"), []);
    assert.equal(await app.driver.getTitle(), "Panelwright");
  } finally {
    await app.quit();
    await source.close();
  }
});
