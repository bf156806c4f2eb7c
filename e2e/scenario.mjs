// Shared steps of the user scenarios: generated pages, a key and the fake Gemini in the
// settings file, the chapter's files on disk, and the clicks that open a chapter in the reader.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { By } from "selenium-webdriver";
import { Origin } from "selenium-webdriver/lib/input.js";
import { makeUserFolders, programPath, repoRoot, startApp, waitUntil } from "./harness.mjs";

const buildDir = process.env.PANELWRIGHT_BIN ? path.dirname(process.env.PANELWRIGHT_BIN) : path.join(repoRoot, "build");
const makeTestPage = path.join(buildDir, "tests", "fixtures", "make_test_page");

// Draws generated pages (kinds of the test-page generator) into `dir`, in order.
export function generatePages(dir, kinds) {
  fs.mkdirSync(dir, { recursive: true });
  return kinds.map((kind, i) => {
    const file = path.join(dir, `${String(i + 1).padStart(2, "0")}-${kind}.png`);
    execFileSync(makeTestPage, [kind, file]);
    return file;
  });
}

// The program with Gemini at the fake's address and a key. The key comes from the
// environment, so it never reaches the keyring the suite's programs share.
export async function startWithGemini(gemini, { folders = makeUserFolders(), ...options } = {}) {
  fs.mkdirSync(folders.appData, { recursive: true });
  const settings = { api_base_url: gemini.baseUrl, target_language: "Thai" };
  fs.writeFileSync(path.join(folders.appData, "settings.json"), JSON.stringify(settings));
  return startApp({ ...options, folders, env: { GEMINI_API_KEY: "e2e-test-key", ...options.env } });
}

export function chapterDir(folders, chapterId) {
  return path.join(folders.appData, "data", "chapters", chapterId);
}

export function readChapter(folders, chapterId) {
  return JSON.parse(fs.readFileSync(path.join(chapterDir(folders, chapterId), "chapter.json"), "utf8"));
}

const pageStem = (index) => `page_${String(index + 1).padStart(3, "0")}`;

// The chapter's working files of one page, by the folder names the program uses.
export function pageFiles(folders, chapterId, index) {
  const dir = chapterDir(folders, chapterId);
  const stem = pageStem(index);
  return {
    ocr: path.join(dir, "26acc7", `${stem}.json`),
    compactOcr: path.join(dir, "067bca", `${stem}.txt`),
    compactTranslation: path.join(dir, "3e7301", `${stem}.txt`),
    translation: path.join(dir, "08aaf6", `${stem}.json`),
    rendered: path.join(dir, "f83a7c", `${stem}.png`),
  };
}

// Clicks the first shown and enabled element that matches. The page redraws whole views, so
// an element found may be replaced before the click lands: then it is looked up again.
export async function click(app, css) {
  const clickFirst = async () => {
    for (const candidate of await app.driver.findElements(By.css(css))) {
      if (!(await candidate.isDisplayed()) || !(await candidate.isEnabled())) continue;
      await candidate.click();
      return true;
    }
    return false;
  };
  await app.driver.wait(
    () =>
      clickFirst().catch((error) => {
        if (error.name === "StaleElementReferenceError") return false;
        throw error;
      }),
    15000,
    `no enabled ${css} to click`,
  );
}

export async function text(app, css) {
  return app.driver.executeScript("return document.querySelector(arguments[0])?.textContent ?? null", css);
}

// The library view, the chapter's group opened, its Open button: the reader shows page 1.
export async function openInReader(app, chapterId) {
  await click(app, '[data-action="view-library"]');
  const open = `[data-action="open-chapter"][data-id="${chapterId}"]`;
  const shown = await app.driver.executeScript("return document.querySelector(arguments[0]) !== null", open);
  if (!shown) await click(app, '.library-group:not(.expanded) [data-action="toggle-library-group"]');
  await click(app, open);
  await waitUntil("the reader with the chapter", () =>
    app.driver.executeScript("return document.querySelectorAll('.page-strip .page-chip').length > 0"),
  );
}

// Clicks the page's chip in the strip and waits until the sidebar and the image show that page.
export async function selectPage(app, index) {
  await click(app, `.page-strip [data-page="${index}"]`);
  await waitForPageShown(app, index);
}

export async function waitForPageShown(app, index) {
  await waitUntil(`page ${index + 1} in the reader`, () =>
    app.driver.executeScript(
      `const pill = document.querySelector('.page-status .pill');
       const chip = document.querySelector('.page-strip .page-chip.active');
       const image = document.querySelector('.page-image');
       return pill?.textContent.startsWith('Page ' + (arguments[0] + 1) + ' /') &&
         chip?.dataset.page === String(arguments[0]) && image?.complete === true;`,
      index,
    ),
  );
}

// The status class of every chip of the page strip, in order.
export async function chipStatuses(app) {
  return app.driver.executeScript(
    `return [...document.querySelectorAll('.page-strip .page-chip')].map((chip) =>
       [...chip.classList].find((name) => !['page-chip', 'active', 'running', 'manual-missing'].includes(name)));`,
  );
}

// Waits until no job runs: the Start button is back and enabled.
export async function waitForJobEnd(app, timeoutMs = 120000) {
  await waitUntil(
    "the job's end",
    () =>
      app.driver.executeScript(
        "const start = document.querySelector('[data-action=\"start\"]'); return start !== null && !start.disabled;",
      ),
    timeoutMs,
    200,
  );
}

// A digest of an image's pixels as the web view decodes it: `source` is a URL, or null for
// the image the reader shows.
const PIXEL_DIGEST = `
  const [source, done] = arguments;
  const shown = document.querySelector('.page-image');
  const image = source === null ? shown : new Image();
  if (!image) return done(null);
  const digest = () => {
    const canvas = document.createElement('canvas');
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
    let hash = 2166136261;
    for (let i = 0; i < data.length; i += 1) hash = Math.imul(hash ^ data[i], 16777619) >>> 0;
    done(canvas.width + 'x' + canvas.height + ':' + hash.toString(16));
  };
  if (image.complete && image.naturalWidth) return digest();
  image.addEventListener('load', digest, { once: true });
  image.addEventListener('error', () => done('unreadable'), { once: true });
  if (source !== null) image.src = source;`;

export async function pixelDigest(app, source = null) {
  return app.driver.executeAsyncScript(PIXEL_DIGEST, source);
}

// Digests of what the reader shows and of the page's translated and source images.
export async function readerImages(app, chapterId, pageIndex) {
  const shown = await waitUntil("the reader's image", () => pixelDigest(app));
  const image = (preferTranslated) => app.invoke("get_page_image", { chapterId, pageIndex, preferTranslated });
  return {
    shown,
    translated: await pixelDigest(app, await image(true)),
    source: await pixelDigest(app, await image(false)),
  };
}

// The on-screen rectangle of an OCR box of the vision overlay.
export async function boxOnScreen(app, id) {
  return app.driver.executeScript(
    `const overlay = document.querySelector('.vision-overlay');
     const box = overlay.querySelector('.vision-bbox[data-id="' + arguments[0] + '"]');
     const frame = overlay.getBoundingClientRect();
     const [, , width, height] = overlay.getAttribute('viewBox').split(' ').map(Number);
     const sx = frame.width / width;
     const sy = frame.height / height;
     const n = (name) => Number(box.getAttribute(name));
     return { left: frame.left + n('x') * sx, top: frame.top + n('y') * sy,
              right: frame.left + (n('x') + n('width')) * sx, bottom: frame.top + (n('y') + n('height')) * sy };`,
    id,
  );
}

// A pointer drag between two points of the viewport, as a hand makes it.
export async function drag(app, from, to) {
  const round = (point) => ({ x: Math.round(point.x), y: Math.round(point.y) });
  await app.driver
    .actions({ async: true })
    .move({ ...round(from), origin: Origin.VIEWPORT })
    .press()
    .move({ x: Math.round((from.x + to.x) / 2), y: Math.round((from.y + to.y) / 2), origin: Origin.VIEWPORT, duration: 150 })
    .move({ ...round(to), origin: Origin.VIEWPORT, duration: 150 })
    .release()
    .perform();
}

// The parent of every running process, by process id.
export function processParents() {
  const parents = new Map();
  for (const name of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, "utf8");
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {}
  }
  return parents;
}

// The process id of the running program: the descendant of the app's driver whose executable
// is the program.
export function programPid(app) {
  const parents = processParents();
  const descends = (pid) => {
    for (let at = pid; at > 1; at = parents.get(at)) if (at === app.driverProcess.pid) return true;
    return false;
  };
  for (const pid of parents.keys()) {
    let exe = null;
    try {
      exe = fs.readlinkSync(`/proc/${pid}/exe`);
    } catch {}
    if (exe === programPath && descends(pid)) return pid;
  }
  return null;
}
