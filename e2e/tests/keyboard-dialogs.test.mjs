// What the keyboard meets: text typed into a settings field survives redraws of the page and is
// saved on leaving it; a dialog takes the focus, keeps Tab inside, shows its errors inside,
// closes on Escape and gives the focus back to the control that opened it.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { Key } from "selenium-webdriver";
import { startGemini } from "../fakes/gemini.mjs";
import { startWebSite } from "../fakes/web-site.mjs";
import { makeUserFolders, waitUntil } from "../harness.mjs";
import { click, startWithGemini, text } from "../scenario.mjs";

let gemini;
let app;
let folders;
before(async () => {
  gemini = await startGemini();
  folders = makeUserFolders();
  app = await startWithGemini(gemini, { folders });
});
after(async () => {
  await app.quit();
  await gemini.close();
});

// Keys typed into whatever has the focus, as a user types (WebDriver's sendKeys on an element
// would focus it first and hide a lost focus).
const typeKeys = (...keys) => app.driver.actions().sendKeys(...keys).perform();
const focused = () => app.driver.executeScript("const e = document.activeElement; return e === document.body ? null : (e.id || e.dataset.action || e.tagName)");
const focusInDialog = () => app.driver.executeScript("return !!document.activeElement?.closest('[role=\"dialog\"]')");
const dialogError = () => text(app, '[role="dialog"] .dialog-error');

// A progress event, as the shell sends during a job: the whole page is drawn anew.
function redraw() {
  return app.driver.executeScript(
    `window.__panelwrightEvent("task-progress", { active: true, chapterId: "elsewhere", pageIndex: 0, pageCount: 2, stage: "ocr",
       stageLabel: "OCR", pageWeightPercent: 10, overallPercent: 5, indeterminate: true, message: arguments[0] })`,
    "Reading text with OCR.",
  );
}

const savedSettings = () => JSON.parse(fs.readFileSync(path.join(folders.appData, "settings.json"), "utf8"));

test("text typed into a settings field survives redraws and reaches the saved settings", async () => {
  await click(app, '[data-action="view-settings"]');
  await click(app, "#settings-ocr-note");
  await typeKeys("Names are ");
  await redraw();
  await typeKeys("often misread");
  await redraw();
  assert.equal(await focused(), "settings-ocr-note");
  await click(app, '[data-action="view-reader"]');
  await waitUntil("the note saved", async () => {
    try {
      return savedSettings().ocr_text_note === "Names are often misread";
    } catch {
      return false;
    }
  });
  await click(app, '[data-action="view-settings"]');
  await waitUntil("the note shown again", () =>
    app.driver.executeScript("return document.querySelector('#settings-ocr-note')?.value === 'Names are often misread'"),
  );
});

test("the upload dialog takes the focus, keeps Tab inside, shows its checks inside and gives the focus back", async () => {
  await click(app, '[data-action="view-reader"]');
  await click(app, '[data-action="open-upload-modal"]');
  await waitUntil("the focus in the dialog", focusInDialog);
  const controls = await app.driver.executeScript("return document.querySelectorAll('[role=\"dialog\"] button:not(:disabled), [role=\"dialog\"] input, [role=\"dialog\"] select').length");
  for (let i = 0; i <= controls; i += 1) {
    await typeKeys(Key.TAB);
    assert.equal(await focusInDialog(), true, `after ${i + 1} Tab`);
  }
  for (let i = 0; i <= controls; i += 1) {
    await typeKeys(Key.SHIFT, Key.TAB, Key.NULL);
    assert.equal(await focusInDialog(), true, `after ${i + 1} Shift+Tab`);
  }
  await app.driver.executeScript("document.querySelector('#upload-manga-title').value = ''; document.querySelector('#upload-manga-title').dispatchEvent(new Event('input'))");
  await click(app, '[data-action="confirm-upload"]');
  assert.equal(await dialogError(), "Enter a manga title before uploading.");
  await click(app, "#upload-manga-title");
  await typeKeys("Lantern Harbor");
  assert.equal(await app.driver.executeScript("return document.querySelector('.dialog-error').hidden"), true);
  await click(app, '[data-action="confirm-upload"]');
  assert.equal(await dialogError(), "Choose PNG/JPG/WebP image files before uploading.");

  await typeKeys(Key.ESCAPE);
  await waitUntil("the dialog closed", () => app.driver.executeScript("return document.querySelector('[role=\"dialog\"]') === null"));
  assert.equal(await focused(), "open-upload-modal");
  // Enter on the focused opener opens the dialog again: nothing behind it ran.
  await typeKeys(Key.ENTER);
  await waitUntil("the dialog again", focusInDialog);
  await typeKeys(Key.ESCAPE);
});

test("the web-import dialog shows a refused page inside it", async () => {
  const site = await startWebSite({});
  try {
    await click(app, '[data-action="view-reader"]');
    await click(app, "#url-input");
    await typeKeys(site.url("/read/harbor-lights-chapter-3"));
    await click(app, '[data-action="start"]');
    await waitUntil("the focus in the dialog", focusInDialog);
    await click(app, '[data-action="confirm-web-import"]');
    await waitUntil("the error in the dialog", async () => /404/.test((await dialogError()) ?? ""), 30000);
    assert.equal(await app.driver.executeScript("return document.querySelector('[role=\"dialog\"]') !== null"), true);
    assert.equal(await app.driver.executeScript("return document.querySelector('[data-action=\"stop\"]')"), null, "no job is left running");
    await typeKeys(Key.ESCAPE);
    await waitUntil("the dialog closed", () => app.driver.executeScript("return document.querySelector('[role=\"dialog\"]') === null"));
    assert.equal(await focused(), "start");
  } finally {
    await site.close();
  }
});
