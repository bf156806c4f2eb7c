// Mending one page by hand: Repair Page finds text the first recognition missed, and Vision
// Fix replaces the translations of the blocks the user drags a rectangle over.
import assert from "node:assert/strict";
import fs from "node:fs";
import { after, before, test } from "node:test";
import { echoAnswer, hasImage, startGemini, textReply } from "../fakes/gemini.mjs";
import { makeUserFolders, waitUntil } from "../harness.mjs";
import {
  boxOnScreen,
  chipStatuses,
  click,
  drag,
  generatePages,
  openInReader,
  pageFiles,
  pixelDigest,
  readChapter,
  readerImages,
  text,
  waitForJobEnd,
  startWithGemini,
} from "../scenario.mjs";

let gemini;
let app;
let folders;
let chapter;
before(async () => {
  gemini = await startGemini();
  folders = makeUserFolders();
  const pages = generatePages(folders.root, ["english"]);
  app = await startWithGemini(gemini, { folders });
  chapter = await app.invoke("upload_files", { mangaTitle: "Mending", chapterTitle: "One", filePaths: pages, targetLanguage: "Thai" });
  await openInReader(app, chapter.chapter_id);
  await click(app, '[data-action="start"]');
  await waitForJobEnd(app);
  assert.deepEqual(await chipStatuses(app), ["rendered"]);
});
after(async () => {
  await app?.quit();
  await gemini.close();
});

const readJson = (file) => JSON.parse(fs.readFileSync(file, "utf8"));

test("Repair Page adds the text the first recognition missed, translates it and renders the page again", async () => {
  const files = pageFiles(folders, chapter.chapter_id, 0);
  const recognised = readJson(files.ocr);
  // The first pass missed a line: the recognition file loses its last block.
  const missed = recognised.blocks.at(-1);
  fs.writeFileSync(files.ocr, JSON.stringify({ ...recognised, blocks: recognised.blocks.slice(0, -1) }));
  const before = await pixelDigest(app);
  const requestsBefore = gemini.requests.length;
  // The second translation reads differently, so the page drawn again shows it.
  gemini.answer = (request) => textReply(echoAnswer(request.body, "[Repaired]"));

  try {
    await click(app, '[data-action="repair-page"]');
    await waitForJobEnd(app);
  } finally {
    gemini.answer = () => undefined;
  }

  const repaired = readJson(files.ocr);
  const found = repaired.blocks.filter((block) => block.text.includes(missed.text.split(/\s+/)[0]));
  assert.ok(found.length >= 1, `the missed text "${missed.text}" is back: ${JSON.stringify(repaired.blocks.map((b) => b.text))}`);
  assert.ok(repaired.blocks.length >= recognised.blocks.length);
  assert.equal(new Set(repaired.blocks.map((block) => block.id)).size, repaired.blocks.length, "ids stay unique");
  assert.equal(gemini.requests.length, requestsBefore + 1, "one translation request");
  const translation = readJson(files.translation);
  for (const block of found) {
    const translated = translation.translations.find((entry) => entry.id === block.id);
    assert.match(translated.translated_text, /^\[Repaired\] /);
  }
  assert.deepEqual(await chipStatuses(app), ["rendered"]);
  const images = await readerImages(app, chapter.chapter_id, 0);
  assert.equal(images.shown, images.translated);
  assert.notEqual(images.shown, before);
});

test("Vision Fix: a pointer drag over blocks selects them, Apply renders the page with the vision model's answer", async () => {
  await click(app, '[data-action="vision-fix"]');
  await waitUntil("the OCR boxes over the page", () =>
    app.driver.executeScript("return document.querySelectorAll('.vision-overlay .vision-bbox').length > 1"),
  );
  const files = pageFiles(folders, chapter.chapter_id, 0);
  const blocks = readJson(files.ocr).blocks;
  // The two top-most blocks, taken by one rectangle from above-left of both to below-right.
  const chosen = [...blocks].sort((a, b) => a.bbox.y - b.bbox.y).slice(0, 2).map((block) => block.id);
  const boxes = await Promise.all(chosen.map((id) => boxOnScreen(app, id)));
  const from = { x: Math.min(...boxes.map((b) => b.left)) - 4, y: Math.min(...boxes.map((b) => b.top)) - 4 };
  const to = { x: Math.max(...boxes.map((b) => b.right)) + 4, y: Math.max(...boxes.map((b) => b.bottom)) + 4 };
  const expected = await app.driver.executeScript(
    `const [from, to] = arguments;
     return [...document.querySelectorAll('.vision-overlay .vision-bbox')].filter((box) => {
       const r = box.getBoundingClientRect();
       return r.left < to.x && r.right > from.x && r.top < to.y && r.bottom > from.y;
     }).map((box) => box.dataset.id).sort();`,
    from,
    to,
  );
  for (const id of chosen) assert.ok(expected.includes(id));

  await drag(app, from, to);

  const selected = await app.driver.executeScript(
    "return [...document.querySelectorAll('.vision-overlay .vision-bbox.selected')].map((box) => box.dataset.id).sort()",
  );
  assert.deepEqual(selected, expected);
  assert.match(await text(app, ".vision-count"), new RegExp(`^${expected.length} `));
  const before = await pixelDigest(app);
  const requestsBefore = gemini.requests.length;

  await click(app, '[data-action="apply-vision-fix"]');
  await waitForJobEnd(app);

  const visionRequests = gemini.requests.slice(requestsBefore);
  assert.equal(visionRequests.length, 1);
  assert.ok(hasImage(visionRequests[0].body), "the request carries the crop");
  const translation = readJson(files.translation);
  for (const entry of translation.translations) {
    if (selected.includes(entry.id)) assert.equal(entry.translated_text, `Vision Thai ${entry.id}`);
    else assert.doesNotMatch(entry.translated_text, /^Vision/);
  }
  assert.deepEqual(readJson(files.ocr).blocks, blocks, "the blocks stay as they were");
  assert.equal(await app.driver.executeScript("return document.querySelector('.vision-overlay')"), null);
  const images = await readerImages(app, chapter.chapter_id, 0);
  assert.equal(images.shown, images.translated);
  assert.notEqual(images.shown, before);
  assert.equal(readChapter(folders, chapter.chapter_id).pages[0].status, "rendered");
});
