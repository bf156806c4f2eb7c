// Driving the window as a user does: clicks and typing through WebDriver, waiting for what
// the page shows. State is read by script only.
//
//   await click(app, '[data-action="view-settings"]');
//   await typeInto(app, "#settings-api-key", "AIza...");
//   await waitForText(app, ".api-key-note", /Saved key/);
import fs from "node:fs";
import path from "node:path";
import { execFileSync } from "node:child_process";
import { By, Key, until } from "selenium-webdriver";
import { programPath, waitUntil } from "./harness.mjs";

export { Key };

export async function element(app, selector, timeoutMs = 15000) {
  return app.driver.wait(until.elementLocated(By.css(selector)), timeoutMs, `no ${selector} on the page`);
}

// Clicks an element once it is shown and enabled (the page redraws often: a stale element is
// looked up again).
export async function click(app, selector, timeoutMs = 15000) {
  let last = "not found";
  const attempt = async () => {
    try {
      const found = await element(app, selector, 1000);
      if (!(await found.isDisplayed())) return void (last = "not shown");
      if (!(await found.isEnabled())) return void (last = "disabled");
      // As a user scrolls a panel to bring a control into sight (WebDriver only scrolls the page).
      await app.driver.executeScript("arguments[0].scrollIntoView({ block: 'nearest' })", found);
      await found.click();
      return true;
    } catch (error) {
      last = error.message;
      return false;
    }
  };
  await waitUntil(`${selector} to be clickable`, attempt, timeoutMs, 100).catch((error) => {
    throw new Error(`${error.message} (${last})`);
  });
}

// Clicks into a field, empties it with the keyboard and types the text.
export async function typeInto(app, selector, text) {
  const field = await element(app, selector);
  await field.click();
  const length = await app.driver.executeScript("return arguments[0].value.length", field);
  // The caret lands where the click was (in a wrapped line, maybe): delete both ways.
  if (length > 0) await field.sendKeys(...Array(length).fill(Key.BACK_SPACE), ...Array(length).fill(Key.DELETE));
  if (text) await field.sendKeys(text);
}

// Chooses an option of a select by its shown text, as a user does with the mouse.
export async function choose(app, selector, optionText) {
  await click(app, selector);
  const option = await app.driver.findElement(By.xpath(`//*[@id="${selector.slice(1)}"]/option[normalize-space(.)="${optionText}"]`));
  await option.click();
}

export async function textOf(app, selector) {
  return app.driver.executeScript("return document.querySelector(arguments[0])?.textContent ?? null", selector);
}

// Waits until the element's text matches (a RegExp, or equals a string); returns the text.
export async function waitForText(app, selector, expected, timeoutMs = 15000) {
  const matches = (text) => (expected instanceof RegExp ? expected.test(text) : text === expected);
  let last = null;
  try {
    return await waitUntil(`${selector} to show ${expected}`, async () => {
      last = await textOf(app, selector);
      return last !== null && matches(last) ? last : null;
    }, timeoutMs, 100);
  } catch (error) {
    throw new Error(`${error.message}; it shows ${JSON.stringify(last)}`);
  }
}

// Generated comic pages (English speech bubbles) drawn by the test-page generator beside the
// program; returns their paths.
export function generatePages(folder, count, kind = "english") {
  const generator = path.join(path.dirname(programPath), "tests", "fixtures", "make_test_page");
  fs.mkdirSync(folder, { recursive: true });
  return Array.from({ length: count }, (_, i) => {
    const file = path.join(folder, `page-${String(i + 1).padStart(2, "0")}.png`);
    execFileSync(generator, [kind, file, `${file}.truth.json`]);
    return file;
  });
}

// Every file under a folder, as paths relative to it.
export function filesUnder(dir) {
  if (!fs.existsSync(dir)) return [];
  return fs
    .readdirSync(dir, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => path.relative(dir, path.join(entry.parentPath ?? entry.path, entry.name)))
    .sort();
}

// The API key straight into the keyring where the program keeps it (what saving it in
// Settings does; the keyring outlives the test: forgetApiKey() after it), and a settings file
// whose Gemini base URL is the fake's: a hand-edited base URL lasts until the next save, so
// these scenarios save no settings.
export function prepareTranslation(folders, geminiUrl, key = "AIzaE2ETestKeyForTheFakeGemini") {
  execFileSync("secret-tool", ["store", "--label=Panelwright API key", "xdg:schema", "app.panelwright.ApiKey", "provider", "gemini"], {
    input: key,
  });
  fs.mkdirSync(folders.appData, { recursive: true });
  fs.writeFileSync(path.join(folders.appData, "settings.json"), JSON.stringify({ api_base_url: geminiUrl }));
  return key;
}

// Clears the key from the keyring (secret-tool fails when there was none).
export function forgetApiKey() {
  try {
    execFileSync("secret-tool", ["clear", "provider", "gemini"], { stdio: "ignore" });
  } catch {}
}

export function chapterRecord(folders, chapterId) {
  return JSON.parse(fs.readFileSync(path.join(chaptersFolder(folders), chapterId, "chapter.json"), "utf8"));
}

// The status of every page chip in the reader's page strip.
export async function chipStatuses(app) {
  return app.driver.executeScript(
    // The chip's classes are "page-chip", the page's status, then markers.
    `return [...document.querySelectorAll(".page-strip .page-chip")].map((chip) => chip.classList[1]);`,
  );
}

// The bytes of the reader's image (shown from a blob: or data: URL), or null.
export async function shownImage(app) {
  const base64 = await app.driver.executeAsyncScript(
    `const done = arguments[0];
     const image = document.querySelector(".page-image");
     if (!image) return done(null);
     fetch(image.src).then((reply) => reply.blob()).then((blob) => {
       const reader = new FileReader();
       reader.onload = () => done(reader.result.slice(reader.result.indexOf(",") + 1));
       reader.readAsDataURL(blob);
     }, () => done(null));`,
  );
  return base64 === null ? null : Buffer.from(base64, "base64");
}

// Where the program keeps its chapters, one folder each.
export function chaptersFolder(folders) {
  return path.join(folders.appData, "data", "chapters");
}
