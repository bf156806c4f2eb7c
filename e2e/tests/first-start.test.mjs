// Scenario: first start. The user opens Settings, saves an API key (it goes to the keyring,
// never into a file), chooses Thai as the interface language, and finds Thai again after a
// restart.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { makeUserFolders, startApp } from "../harness.mjs";
import { choose, click, filesUnder, forgetApiKey, textOf, typeInto, waitForText } from "../ui.mjs";

const THAI_HELP = "เปลี่ยนภาษาของเมนูหลัก คู่มือ และป้ายหลักของแอป";
const ENGLISH_HELP = /^Changes the main menu/;

function keyringSecret() {
  try {
    return execFileSync("secret-tool", ["lookup", "provider", "gemini"], { encoding: "utf8" });
  } catch {
    return null;
  }
}

function filesHolding(root, secret) {
  const holds = (file) => {
    try {
      return fs.readFileSync(path.join(root, file)).includes(secret);
    } catch {
      return false; // gone meanwhile (the web view's journal files)
    }
  };
  return filesUnder(root).filter(holds);
}

test("first start: the key saved to the keyring, Thai chosen and kept after a restart", async () => {
  forgetApiKey(); // the keyring outlives each test's folders
  const folders = makeUserFolders();
  const key = `AIzaE2E${Date.now()}keyOnlyInTheKeyring`;
  const first = await startApp({ folders });
  try {
    await click(first, '[data-action="view-settings"]');
    await waitForText(first, ".api-key-note", "No API key saved");
    assert.match(await textOf(first, "#settings-ui-locale + .field-help"), ENGLISH_HELP);

    await typeInto(first, "#settings-api-key", key);
    await click(first, "#settings-source-language"); // leaving the key field saves it
    const note = await waitForText(first, ".api-key-note", /^Saved key: /);
    assert.ok(!note.includes(key.slice(4, -4)), `the note shows the key masked: ${note}`);
    assert.equal(keyringSecret(), key);

    await choose(first, "#settings-ui-locale", "ไทย");
    await waitForText(first, "#settings-ui-locale + .field-help", THAI_HELP);
    await first.driver.close().catch(() => {});
    assert.equal(await first.exitStatus(), 0);
  } finally {
    await first.quit();
  }
  assert.deepEqual(filesHolding(folders.root, key), [], "no file holds the key");

  const second = await startApp({ folders });
  try {
    await click(second, '[data-action="view-settings"]');
    await waitForText(second, "#settings-ui-locale + .field-help", THAI_HELP);
    await waitForText(second, ".api-key-note", /^Saved key: /);
    assert.equal(await second.driver.executeScript("return document.querySelector('#settings-api-key').value"), "");
  } finally {
    await second.quit();
    forgetApiKey();
  }
  assert.deepEqual(filesHolding(folders.root, key), []);
});
