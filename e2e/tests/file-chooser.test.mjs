// choose_upload_files opens the desktop's file chooser and waits for the user without holding
// up the window: other commands answer meanwhile; a choice gives its paths, cancel none.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { repoRoot, startApp, waitUntil } from "../harness.mjs";

function chooserWindow() {
  const found = execFileSync("xdotool", ["search", "--onlyvisible", "--name", "^Select manga image files$"], {
    encoding: "utf8",
  }).trim();
  return found.split("\n")[0] || null;
}

// Starts the command in the page, leaving its outcome in window.__chosen, and focuses the
// chooser once it shows.
async function startChoosing(app) {
  await app.driver.executeScript(
    `window.__chosen = undefined;
     window.webkit.messageHandlers.ipc.postMessage({ cmd: "choose_upload_files", args: {} }).then(
       (paths) => (window.__chosen = { paths }), (error) => (window.__chosen = { error: String(error?.message ?? error) }));`,
  );
  const window = await waitUntil("the file chooser", async () => chooserWindow(), 15000, 200);
  execFileSync("xdotool", ["windowfocus", "--sync", window]);
}

// Sends keys to the chooser until it answers: on a loaded machine typed text or a key press
// can be lost while the chooser is still settling.
async function keysUntilAnswered(app, sendKeys) {
  return waitUntil(
    "the chooser's answer",
    async () => {
      const answer = await app.driver.executeScript("return window.__chosen ?? null");
      if (answer) return answer;
      const window = chooserWindow();
      if (window) {
        execFileSync("xdotool", ["windowfocus", "--sync", window], { timeout: 5000 });
        sendKeys();
      }
      return null;
    },
    30000,
    4000,
  );
}

test("the file chooser answers with the chosen files, or none when cancelled", async () => {
  const app = await startApp();
  try {
    const picture = path.join(app.folders.home, "Page 1.PNG");
    fs.copyFileSync(path.join(repoRoot, "tests/fixtures/stand_in_frontend/manual/get-api-key/1.png"), picture);

    await startChoosing(app);
    assert.deepEqual(await app.invoke("list_chapters"), [], "a command answers while the chooser is open");
    assert.deepEqual(await keysUntilAnswered(app, () => execFileSync("xdotool", ["key", "Escape"])), { paths: [] });

    await startChoosing(app);
    // Ctrl+L opens the chooser's location entry; the typed path replaces whatever it holds.
    const typePath = () => {
      execFileSync("xdotool", ["key", "ctrl+l", "ctrl+a"]);
      execFileSync("xdotool", ["type", "--delay", "30", picture]);
      execFileSync("xdotool", ["sleep", "0.5", "key", "Return"]);
    };
    assert.deepEqual(await keysUntilAnswered(app, typePath), { paths: [picture] });
  } finally {
    await app.quit();
  }
});
