// Screenshots of every view and dialog of the real app at 1366x768 and 960x640, with a
// translated chapter in the library, for checking the layout by eye:
//   PANELWRIGHT_BIN=$PWD/build/panelwright scripts/test-session node e2e/screenshots.mjs <folder>
import fs from "node:fs";
import path from "node:path";
import { startGemini } from "./fakes/gemini.mjs";
import { makeUserFolders, sleep, startApp, waitUntil } from "./harness.mjs";
import { chipStatuses, click, generatePages, prepareTranslation, typeInto } from "./ui.mjs";

const out = path.resolve(process.argv[2] ?? "screenshots");
fs.mkdirSync(out, { recursive: true });
const folders = makeUserFolders();
const gemini = await startGemini();
prepareTranslation(folders, gemini.baseUrl);
const pages = generatePages(path.join(folders.root, "pages"), 2);
const app = await startApp({ folders });

async function shoot(name) {
  await sleep(400);
  const png = await app.driver.takeScreenshot();
  const { width, height } = await app.driver.manage().window().getRect();
  fs.writeFileSync(path.join(out, `${name}-${width}x${height}.png`), png, "base64");
}

// Uploads the pages as a chapter, opens it from the library and runs Start until every page has the status.
async function translateChapter(chapterTitle, status) {
  const chapter = await app.invoke("upload_files", { mangaTitle: "Lantern Harbor", chapterTitle, filePaths: pages, targetLanguage: "Thai" });
  await click(app, '[data-action="view-library"]');
  await click(app, '[data-action="refresh-library"]');
  const collapsed = await app.driver.executeScript("return document.querySelector('.library-group:not(.expanded)') !== null");
  if (collapsed) await click(app, '.library-group:not(.expanded) [data-action="toggle-library-group"]');
  await click(app, `[data-action="open-chapter"][data-id="${chapter.chapter_id}"]`);
  await click(app, '[data-action="start"]');
  await waitUntil(`every page ${status}`, async () => (await chipStatuses(app)).every((s) => s === status), 300000, 250);
}

const views = {
  "reader-empty": async () => click(app, '[data-action="view-reader"]'),
  settings: async () => click(app, '[data-action="view-settings"]'),
  manual: async () => click(app, '[data-action="view-manual"]'),
  "upload-dialog": async () => {
    await click(app, '[data-action="view-reader"]');
    await click(app, '[data-action="open-upload-modal"]');
  },
  "upload-dialog-error": async () => click(app, '[data-action="confirm-upload"]'),
};

try {
  for (const [width, height] of [[1366, 768], [960, 640]]) {
    await app.driver.manage().window().setRect({ width, height });
    for (const [name, show] of Object.entries(views)) {
      await show();
      await shoot(name);
    }
    await click(app, '.modal-head [data-action="close-upload-modal"]');
  }
  await translateChapter("Chapter 1", "rendered");
  for (const [width, height] of [[1366, 768], [960, 640]]) {
    await app.driver.manage().window().setRect({ width, height });
    await click(app, '[data-action="view-reader"]');
    await shoot("reader-translated");
    await click(app, '[data-action="fit-width"]');
    await shoot("reader-fit-width");
    await click(app, '[data-action="fit-height"]');
    await click(app, '[data-action="view-library"]');
    await shoot("library");
    await click(app, '[data-action="view-reader"]');
    await typeInto(app, "#url-input", "https://example.invalid/read/lantern-harbor-chapter-2");
    await click(app, '[data-action="start"]');
    await shoot("web-import-dialog");
    await click(app, '[data-action="confirm-web-import"]');
    await waitUntil("the import's error", () => app.driver.executeScript("return !document.querySelector('.dialog-error').hidden"), 60000);
    await shoot("web-import-error");
    await click(app, '.modal-head [data-action="close-web-import-modal"]');
    await typeInto(app, "#url-input", "");
  }
  // A chapter whose every page fails at Gemini: the run ends shown as failed.
  gemini.answer = () => gemini.error(500, "Internal error encountered.", "INTERNAL");
  await translateChapter("Chapter 3", "failed");
  for (const [width, height] of [[1366, 768], [960, 640]]) {
    await app.driver.manage().window().setRect({ width, height });
    await shoot("reader-failed-run");
  }
} finally {
  await app.quit();
  await gemini.close();
}
console.log(`screenshots in ${out}`);
