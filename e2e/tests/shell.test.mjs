// The desktop shell as a user meets it: the window, the bridge between page and program,
// local storage across runs, the view that never leaves the app, and how the program ends.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { makeUserFolders, programPath, repoRoot, sleep, startApp, userEnvironment } from "../harness.mjs";
import { forgetApiKey } from "../ui.mjs";

const samplePage = path.join(repoRoot, "tests/fixtures/stand_in_frontend/manual/get-api-key/1.png");

// Every file under a folder with a hash of its bytes.
// WebKit marks an origin's storage folder with a file of its own when it first opens it, which
// may be as late as the page's close: not a write of the program's.
const STORAGE_ORIGIN_MARK = /^webview\/data\/storage\/.+\/origin$/;

function snapshot(dir) {
  const out = {};
  if (!fs.existsSync(dir)) return out;
  for (const entry of fs.readdirSync(dir, { recursive: true, withFileTypes: true })) {
    const file = path.join(entry.parentPath ?? entry.path, entry.name);
    if (!entry.isFile() || STORAGE_ORIGIN_MARK.test(path.relative(dir, file))) continue;
    out[path.relative(dir, file)] = crypto.createHash("sha256").update(fs.readFileSync(file)).digest("hex");
  }
  return out;
}

describe("one running app", () => {
  let app;
  before(async () => {
    forgetApiKey(); // the keyring is the test session's: another test may have left a key
    app = await startApp();
  });
  after(async () => {
    await app?.quit();
  });

  test("opens one window titled Panelwright, 1366 x 768, not smaller than 960 x 640", async () => {
    const { driver } = app;
    assert.equal(await driver.getTitle(), "Panelwright");
    assert.equal((await driver.getAllWindowHandles()).length, 1);
    const rect = await driver.manage().window().getRect();
    assert.deepEqual([rect.width, rect.height], [1366, 768]);
    await driver.manage().window().setRect({ width: 500, height: 300 });
    const shrunk = await driver.manage().window().getRect();
    assert.deepEqual([shrunk.width, shrunk.height], [960, 640]);
    await driver.manage().window().setRect({ width: 1366, height: 768 });
  });

  test("a command called from the page gets its reply", async () => {
    assert.deepEqual(await app.invoke("list_chapters"), []);
    const chapter = await app.invoke("upload_files", {
      mangaTitle: "Sample",
      chapterTitle: "One",
      filePaths: [samplePage],
      targetLanguage: "Thai",
    });
    assert.equal(chapter.page_count, 1);
    assert.equal(chapter.status, "uploaded");
    const listed = await app.invoke("list_chapters");
    assert.deepEqual(
      listed.map((row) => [row.chapter_id, row.page_count]),
      [[chapter.chapter_id, 1]],
    );
    const image = await app.invoke("get_page_image", { chapterId: chapter.chapter_id, pageIndex: 0, preferTranslated: true });
    assert.equal(image, `data:image/png;base64,${fs.readFileSync(samplePage).toString("base64")}`);
    const settings = await app.invoke("get_settings");
    assert.equal(settings.has_api_key, false);
  });

  test("a rejected command gives the page its error text unchanged", async () => {
    await assert.rejects(app.invoke("load_chapter", { pageIndex: 1 }), {
      message: "invalid args `chapterId` for command `load_chapter`: command load_chapter missing required key chapterId",
    });
    await assert.rejects(app.invoke("get_page_image", { chapterId: "c", pageIndex: -1, preferTranslated: false }), {
      message: "invalid args `pageIndex` for command `get_page_image`: invalid value: integer `-1`, expected u64",
    });
    await assert.rejects(app.invoke("Process_page", {}), { message: "Command Process_page not found" });
    const name = 'ตอน "หนึ่ง"\nบรรทัดสอง \\';
    await assert.rejects(app.invoke(name, {}), { message: `Command ${name} not found` });
  });

  test("a second start on the same library brings the running window forward and opens no other", async () => {
    const { PATH, DISPLAY, XAUTHORITY, DBUS_SESSION_BUS_ADDRESS } = process.env;
    const env = { PATH, DISPLAY, XAUTHORITY, DBUS_SESSION_BUS_ADDRESS, ...userEnvironment(app.folders) };
    const second = spawn(programPath, [], { env, stdio: ["ignore", "ignore", "pipe"] });
    let stderr = "";
    second.stderr.on("data", (chunk) => (stderr += chunk));
    const status = await Promise.race([
      new Promise((resolve) => second.on("exit", resolve)),
      sleep(20000).then(() => "still running"),
    ]);
    if (status === "still running") second.kill();
    assert.equal(status, 0, stderr);
    const windows = execFileSync("xdotool", ["search", "--onlyvisible", "--name", "^Panelwright$"], { encoding: "utf8" });
    assert.equal(windows.trim().split("\n").length, 1);
    assert.deepEqual((await app.invoke("list_chapters")).length, 1, "the running window still answers");
  });

  test("the view never leaves the app", async () => {
    let requests = 0;
    const server = http.createServer((request, response) => {
      requests += 1;
      response.end("<script>window.webkit.messageHandlers.ipc.postMessage({cmd:'list_chapters'})</script>");
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    const url = `http://127.0.0.1:${server.address().port}/`;
    try {
      const { driver } = app;
      const opened = await driver.executeScript(
        `location.href = arguments[0];
         const link = document.createElement("a");
         link.href = arguments[0];
         link.target = "_blank";
         document.body.append(link);
         link.click();
         return window.open(arguments[0]) === null;`,
        url,
      );
      assert.equal(opened, true);
      await sleep(1500);
      assert.equal(await driver.getCurrentUrl(), "app://localhost/index.html");
      assert.equal((await driver.getAllWindowHandles()).length, 1);
      assert.equal(requests, 0);
      assert.equal(await driver.executeScript("return document.getElementById('app') !== null"), true);
    } finally {
      server.close();
    }
  });
});

test("local storage is kept from one run to the next", async () => {
  const folders = makeUserFolders();
  const first = await startApp({ folders });
  await first.driver.executeScript("localStorage.setItem('panelwright-ui-locale', 'th')");
  await sleep(1500);
  await first.driver.close().catch(() => {});
  assert.equal(await first.exitStatus(), 0);
  await first.quit();

  const second = await startApp({ folders });
  try {
    assert.equal(await second.driver.executeScript("return localStorage.getItem('panelwright-ui-locale')"), "th");
  } finally {
    await second.quit();
  }
});

// The ways a user ends the program: the window closed, or Ctrl+Q typed into it (a real key
// press through the X server's test extension).
const waysToClose = {
  "closing the window": (app) => app.driver.close().catch(() => {}),
  "Ctrl+Q": (app) => {
    // This program's own window: one of the test before may not be gone yet.
    const search = ["search", "--all", "--onlyvisible", "--pid", String(app.pid()), "--name", "^Panelwright$"];
    const [window] = execFileSync("xdotool", search, { encoding: "utf8" }).trim().split("\n");
    execFileSync("xdotool", ["windowfocus", "--sync", window]);
    execFileSync("xdotool", ["key", "ctrl+q"]);
  },
};

for (const [way, close] of Object.entries(waysToClose)) {
  test(`${way} ends the program with status 0 and leaves the data folder as it was`, async () => {
    const app = await startApp();
    try {
      await app.invoke("get_settings");
      await sleep(1000);
      const before = snapshot(app.folders.appData);
      assert.ok(Object.keys(before).length > 0);
      await close(app);
      assert.equal(await app.exitStatus(), 0);
      assert.deepEqual(snapshot(app.folders.appData), before);
    } finally {
      await app.quit();
    }
  });
}

async function runWithout(env) {
  const child = spawn(programPath, [], { env, stdio: ["ignore", "ignore", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const status = await new Promise((resolve) => child.on("exit", resolve));
  return { status, stderr };
}

test("a start-up failure exits 101 with one line on standard error", async () => {
  const folders = makeUserFolders();
  const base = { PATH: process.env.PATH, ...userEnvironment(folders) };
  const noDisplay = await runWithout(base);
  assert.equal(noDisplay.status, 101);
  assert.equal(noDisplay.stderr, "error while running Panelwright: cannot open the display\n");
  assert.equal(fs.existsSync(path.join(folders.appData, "webview")), false);

  const noDataFolder = await runWithout({ PATH: process.env.PATH, DISPLAY: process.env.DISPLAY });
  assert.equal(noDataFolder.status, 101);
  assert.match(noDataFolder.stderr, /^the application context failed during creation: [^\n]+\n$/);
});
