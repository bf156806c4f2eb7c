// Resident memory over a read-through in the real program: a chapter of 100 distinct scanned
// pages (uploaded), opened in the reader and turned one page at a time with the arrow key, each
// page's image shown before the next turn. Printed at pages 10, 50 and 100 (after a few quiet
// seconds): the resident set (VmRSS) of the program and its WebKit processes, read from /proc.
// Reference, in the same run: a bare WebKit window (bench/bare_webkit_window) showing the same
// image files one after another through one <img>.
//
//   node bench/shell/read_through_memory.mjs <build folder> [pages]     (inside scripts/test-session)
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { sleep, startApp } from "../../e2e/harness.mjs";
import { openInReader, processParents, waitForPageShown } from "../../e2e/scenario.mjs";
import { scannedPageImage } from "../../frontend/tests/browser/support/fixtures.mjs";

const build = path.resolve(process.argv[2] ?? "build");
const PAGES = Number(process.argv[3] ?? 100);
const MARKS = new Set([10, 50, PAGES]);
const QUIET_MS = 4000;

function status(pid) {
  try {
    return fs.readFileSync(`/proc/${pid}/status`, "utf8");
  } catch {
    return ""; // the process ended meanwhile
  }
}

/**
 * Resident MiB of every process the driver started (the program and its WebKit processes), the
 * driver itself left out: the total, and by process name.
 */
function residentOfTree(app) {
  const parents = processParents();
  const root = app.driverProcess.pid;
  const under = (pid) => {
    for (let at = parents.get(pid); at > 1; at = parents.get(at)) if (at === root) return true;
    return false;
  };
  const byName = new Map();
  for (const pid of parents.keys()) {
    if (!under(pid)) continue;
    const text = status(pid);
    const kib = Number(/^VmRSS:\s+(\d+)/m.exec(text)?.[1] ?? 0);
    const name = /^Name:\s+(.*)$/m.exec(text)?.[1] ?? "?";
    if (kib > 0) byName.set(name, (byName.get(name) ?? 0) + kib / 1024);
  }
  return { total: [...byName.values()].reduce((a, b) => a + b, 0), byName };
}

async function readThrough(name, app, turn) {
  const marks = [];
  const turns = [];
  for (let n = 1; n <= PAGES; n++) {
    const started = performance.now();
    await turn(n);
    if (n > 1) turns.push(performance.now() - started);
    if (MARKS.has(n)) {
      await sleep(QUIET_MS);
      marks.push([n, residentOfTree(app)]);
    }
  }
  const mib = (x) => x.toFixed(0).padStart(5);
  const cells = marks.map(([n, { total }]) => `page ${String(n).padStart(3)}: ${mib(total)} MiB`);
  const growth = marks.at(-1)[1].total - marks[0][1].total;
  console.log(`${name.padEnd(36)} ${cells.join("   ")}   page ${marks[0][0]} to ${PAGES}: ${growth >= 0 ? "+" : ""}${growth.toFixed(0)} MiB`);
  const names = [...marks.at(-1)[1].byName.keys()].filter((process) => marks.at(-1)[1].byName.get(process) >= 1);
  for (const process of names) {
    const line = marks.map(([n, { byName }]) => `page ${String(n).padStart(3)}: ${mib(byName.get(process) ?? 0)} MiB`);
    console.log(`  ${process.padEnd(34)} ${line.join("   ")}`);
  }
  turns.sort((a, b) => a - b);
  const at = (q) => turns[Math.min(turns.length - 1, Math.floor(q * turns.length))].toFixed(0);
  console.log(`  turn to the next page shown (through the driver): median ${at(0.5)} ms, p90 ${at(0.9)} ms`);
}

const folder = fs.mkdtempSync(path.join(os.tmpdir(), "panelwright-read-through-"));
try {
  const files = Array.from({ length: PAGES }, (_, i) => {
    const file = path.join(folder, `page-${String(i + 1).padStart(3, "0")}.png`);
    fs.writeFileSync(file, Buffer.from(scannedPageImage(760, 1100).split(",")[1], "base64"));
    return file;
  });
  console.log(`${PAGES} pages, PNG files of ${(fs.statSync(files[0]).size / 1e6).toFixed(2)} MB each`);

  const app = await startApp();
  try {
    const chapter = await app.invoke("upload_files", { mangaTitle: "Bench", chapterTitle: "Read-through", filePaths: files, targetLanguage: "Thai" });
    await openInReader(app, chapter.chapter_id);
    await readThrough("panelwright, arrow key per page", app, async (n) => {
      if (n > 1) {
        await app.driver.executeScript("document.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }))");
      }
      await waitForPageShown(app, n - 1);
    });
  } finally {
    await app.quit();
  }

  const index = path.join(folder, "bare.html");
  fs.writeFileSync(index, '<!doctype html><html><body style="margin:0"><img id="bare" alt=""></body></html>');
  const bare = await startApp({ browser: { binary: path.join(build, "bench/bare_webkit_window"), args: [index] } });
  try {
    await bare.driver.wait(() => bare.driver.executeScript("return document.getElementById('bare') !== null"), 30000);
    await readThrough("reference: bare WebKit window, <img>", bare, (n) =>
      bare.driver.executeAsyncScript(
        `const [src, done] = arguments;
         const image = document.getElementById("bare");
         image.src = src;
         image.decode().then(() => done(), () => done());`,
        pathToFileURL(files[n - 1]).href,
      ),
    );
  } finally {
    await bare.quit();
  }
} finally {
  fs.rmSync(folder, { recursive: true, force: true });
}
