// Scenario: a chapter by its chapter-source link (downloaded from the fake chapter source),
// then a chapter from a web page through the web-import dialog, which guesses its titles and
// matches the manga already in the library (an image it cannot fetch is skipped and counted);
// the same chapter again is refused.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { startChapterSource } from "../fakes/chapter-source.mjs";
import { startGemini } from "../fakes/gemini.mjs";
import { startWebSite } from "../fakes/web-site.mjs";
import { makeUserFolders, startApp, waitUntil } from "../harness.mjs";
import { chapterRecord, chaptersFolder, chipStatuses, click, element, forgetApiKey, generatePages, prepareTranslation, textOf, typeInto, waitForText } from "../ui.mjs";

const allRendered = (count) => async (app) => {
  const statuses = await chipStatuses(app);
  return statuses.length === count && statuses.every((status) => status === "rendered");
};

async function waitForJob(app, done) {
  await waitUntil("every page rendered", () => done(app), 180000, 250);
  await waitUntil("the job's end", () => app.driver.executeScript("return !document.querySelector('[data-action=\"start\"]').disabled"));
}

async function fieldValue(app, selector) {
  return app.driver.executeScript("return document.querySelector(arguments[0])?.value ?? null", selector);
}

test("a chapter-source link, a web page through the import dialog, and a duplicate refused", async () => {
  const folders = makeUserFolders();
  const gemini = await startGemini();
  prepareTranslation(folders, gemini.baseUrl);
  const [first, second] = generatePages(path.join(folders.root, "pages"), 2).map((file) => fs.readFileSync(file));
  const chapterId = "5f1e2d3c-4b5a-4789-8abc-0123456789ab";
  const source = await startChapterSource([
    { id: chapterId, number: "7", title: "Harbor", manga: "Blue Harbor", files: { "1-a.png": first, "2-b.png": second } },
  ]);
  const site = await startWebSite({
    "/read/blue-harbor-chapter-8": { type: "text/html", body: '<html><body><img src="img/001.png"><img src="img/missing.png"><img src="img/002.png"></body></html>' },
    "/read/img/001.png": { type: "image/png", body: second },
    "/read/img/002.png": { type: "image/png", body: first },
  });
  const webPage = site.url("/read/blue-harbor-chapter-8");
  const app = await startApp({ folders, mangadexApiBaseUrl: source.url });
  try {
    // The chapter-source link: downloaded and translated at once.
    await typeInto(app, "#url-input", `https://mangadex.org/chapter/${chapterId}`);
    await click(app, '[data-action="start"]');
    await waitForJob(app, allRendered(2));
    assert.ok(source.requests.includes(`/at-home/server/${chapterId}`), JSON.stringify(source.requests));
    const downloaded = chapterRecord(folders, chapterId);
    assert.equal(downloaded.title, "Chapter 7 - Harbor");
    assert.equal(downloaded.manga_title, "Blue Harbor");
    assert.deepEqual(fs.readFileSync(downloaded.pages[1].original_path), second);

    // A web page: the dialog guesses the titles and matches the library's manga.
    await typeInto(app, "#url-input", webPage);
    await click(app, '[data-action="start"]');
    await element(app, '[role="dialog"][aria-label="Import from Web URL"]');
    assert.equal(await fieldValue(app, "#web-import-manga-title"), "Blue Harbor");
    assert.equal(await fieldValue(app, "#web-import-chapter-title"), "Chapter 8");
    assert.equal(await textOf(app, ".match-hint"), "Matched existing manga");
    await click(app, '[data-action="confirm-web-import"]');
    await waitUntil("the dialog to close", async () => !(await app.driver.executeScript("return !!document.querySelector('[role=\"dialog\"]')")));
    await waitForJob(app, async (app) => (await allRendered(2)(app)) && (await textOf(app, ".page-status .pill")) === "Page 1 / 2");
    // The page first, then its images, fetched side by side in any order.
    const [pageRequest, ...imageRequests] = site.requests.filter((request) => request.startsWith("/read/"));
    assert.equal(pageRequest, "/read/blue-harbor-chapter-8");
    assert.deepEqual(imageRequests.sort(), ["/read/img/001.png", "/read/img/002.png", "/read/img/missing.png"]);
    // The image that could not be fetched is left out, and the notes say so.
    const notes = await app.driver.executeScript("return [...document.querySelectorAll('.notes-panel p')].map((p) => p.textContent)");
    assert.ok(notes.some((line) => line.endsWith(" - 1 image could not be fetched and was skipped.")), JSON.stringify(notes));
    const chapters = fs.readdirSync(chaptersFolder(folders)).sort();
    assert.equal(chapters.length, 2);
    const imported = chapterRecord(folders, chapters.find((id) => id !== chapterId));
    assert.equal(imported.manga_title, "Blue Harbor");
    assert.equal(imported.title, "Chapter 8");
    assert.deepEqual(imported.pages.map((page) => page.status), ["rendered", "rendered"]);
    assert.deepEqual(fs.readFileSync(imported.pages[0].original_path), second);

    // The same page again, with that chapter no longer open (Start would continue it): refused in
    // the dialog, Next disabled, nothing imported.
    await click(app, '[data-action="clear-reader"]');
    await typeInto(app, "#url-input", webPage);
    await click(app, '[data-action="start"]');
    await waitForText(app, ".dialog-error", "Chapter already exists. Change the chapter title.");
    assert.equal(await app.driver.executeScript("return document.querySelector('[data-action=\"confirm-web-import\"]').disabled"), true);
    await click(app, '.modal-actions [data-action="close-web-import-modal"]');
    assert.equal(fs.readdirSync(chaptersFolder(folders)).length, 2);
    assert.equal(site.requests.filter((request) => request === "/read/blue-harbor-chapter-8").length, 1);
  } finally {
    await app.quit();
    forgetApiKey();
    await Promise.all([gemini.close(), source.close(), site.close()]);
  }
});
