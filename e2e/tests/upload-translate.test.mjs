// Scenario: three generated pages uploaded (their paths given to upload_files in place of the
// file chooser), opened from the Library, translated by Start with the fake Gemini; the
// reader shows each translated page, moves by arrows and by the page strip, and shows usage.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { promptText, startGemini, textReply } from "../fakes/gemini.mjs";
import { makeUserFolders, startApp, waitUntil } from "../harness.mjs";
import { chapterRecord, chipStatuses, click, forgetApiKey, generatePages, prepareTranslation, shownImage, waitForText } from "../ui.mjs";

test("upload three pages, Start: every page rendered, the reader pages through the translations", async () => {
  const folders = makeUserFolders();
  const gemini = await startGemini();
  const key = prepareTranslation(folders, gemini.baseUrl);
  const pages = generatePages(path.join(folders.home, "scans"), 3);
  const app = await startApp({ folders });
  try {
    const uploaded = await app.invoke("upload_files", {
      mangaTitle: "Lantern Harbor",
      chapterTitle: "Chapter 1",
      filePaths: pages,
      targetLanguage: "Thai",
    });
    const id = uploaded.chapter_id;

    await click(app, '[data-action="view-library"]');
    await click(app, '[data-action="refresh-library"]');
    await click(app, '[data-action="toggle-library-group"]');
    await click(app, `[data-action="open-chapter"][data-id="${id}"]`);
    await waitForText(app, ".page-status .pill", "Page 1 / 3");
    assert.deepEqual(await chipStatuses(app), ["downloaded", "downloaded", "downloaded"]);

    await click(app, '[data-action="start"]');
    await waitUntil("every page rendered", async () => (await chipStatuses(app)).every((s) => s === "rendered"), 180000, 250);
    await waitUntil("the job's end", () => app.driver.executeScript("return !document.querySelector('[data-action=\"start\"]').disabled"));

    // On disk: every page rendered, its translated image written.
    const record = chapterRecord(folders, id);
    assert.deepEqual(record.pages.map((page) => page.status), ["rendered", "rendered", "rendered"]);
    const translated = record.pages.map((page) => fs.readFileSync(page.translated_path));
    translated.forEach((bytes, i) => assert.ok(!bytes.equals(fs.readFileSync(pages[i])), `page ${i + 1} was redrawn`));
    assert.ok(gemini.requests.length >= 3);
    assert.ok(gemini.requests.every((request) => request.apiKey === key));
    assert.ok(gemini.requests.every((request) => /Target language: Thai/.test(promptText(request.body))));

    // The reader: the translated image of the selected page; arrows and the strip move.
    const showsPage = async (n) => {
      await waitForText(app, ".page-status .pill", `Page ${n} / 3`);
      await waitUntil(`page ${n}'s translated image`, async () => (await shownImage(app))?.equals(translated[n - 1]));
    };
    await click(app, '.page-strip .page-chip[data-page="0"]');
    await showsPage(1);
    await click(app, '[data-action="next-page"]');
    await showsPage(2);
    await click(app, '.page-strip .page-chip[data-page="2"]');
    await showsPage(3);
    assert.equal(await app.driver.executeScript("return document.querySelector('.page-arrow.next').disabled"), true);
    await click(app, '[data-action="prev-page"]');
    await showsPage(2);

    // The token line: the chapter's usage, the sum of what the fake reported.
    const usage = textReply("").body.usageMetadata;
    const total = gemini.requests.length * usage.totalTokenCount;
    const line = await waitForText(app, ".progress-panel .token-line", new RegExp(`^Tokens: ${total.toLocaleString()}`));
    assert.match(line, new RegExp(`In ${(gemini.requests.length * usage.promptTokenCount).toLocaleString()}`));
  } finally {
    await app.quit();
    forgetApiKey();
    await gemini.close();
  }
});
