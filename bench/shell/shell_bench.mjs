// The desktop shell's figures, each beside its reference in the same run:
// - process start to the page's first contentful paint: panelwright against a bare WebKit
//   window loading the same index.html from a file (both started by WebKitWebDriver);
// - the round trip of a synchronous command from the page (list_chapters, empty library);
// - list_chapters from the page on a library of 1,000 chapters: the first list after the
//   chapters were written, then the median of later ones.
//   node bench/shell/shell_bench.mjs <build folder>     (inside scripts/test-session)
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { repoRoot, sleep, startApp } from "../../e2e/harness.mjs";

const build = path.resolve(process.argv[2] ?? "build");
const runs = Number(process.env.BENCH_RUNS ?? 7);
const frontendDist = path.join(repoRoot, "frontend/dist");
const dist = fs.existsSync(path.join(frontendDist, "index.html")) ? frontendDist : path.join(repoRoot, "tests/fixtures/stand_in_frontend");

// The same front end as files: a copy whose index.html names its script and style sheet
// relative to itself, since "/assets/..." under a file URL is the root of the file system.
function fileCopyOfDist() {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), "panelwright-dist-"));
  fs.cpSync(dist, copy, { recursive: true });
  const index = path.join(copy, "index.html");
  fs.writeFileSync(index, fs.readFileSync(index, "utf8").replaceAll('="/', '="./'));
  return index;
}

function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { median: at(0.5), p99: at(0.99), n: sorted.length };
}
const ms = (x) => `${x.toFixed(2)} ms`;

const stampStart = path.join(repoRoot, "bench/shell/stamp-start");

// Starts a program through stamp-start and gives the time from its process start to the
// page's first contentful paint.
async function startToFirstPaint(program, args, label) {
  const stamp = path.join(os.tmpdir(), `panelwright-start-${process.pid}-${label}`);
  const app = await startApp({
    browser: { binary: stampStart, args: [program, ...args] },
    env: { PANELWRIGHT_BENCH_START_FILE: stamp },
  });
  try {
    const paint = await app.driver.wait(
      () =>
        app.driver.executeScript(
          "const p = performance.getEntriesByName('first-contentful-paint')[0];" +
            "return p ? performance.timeOrigin + p.startTime : null;",
        ),
      30000,
    );
    const started = Number(BigInt(fs.readFileSync(stamp, "utf8").trim()) / 1000n) / 1000;
    return paint - started;
  } finally {
    await app.quit();
    fs.rmSync(stamp, { force: true });
  }
}

async function startupTimes() {
  const program = [];
  const bare = [];
  const index = fileCopyOfDist();
  for (let i = 0; i < runs; ++i) {
    program.push(await startToFirstPaint(path.join(build, "panelwright"), [], "program"));
    bare.push(await startToFirstPaint(path.join(build, "bench/bare_webkit_window"), [index], "bare"));
  }
  return { program: summary(program), bare: summary(bare) };
}

// Round trips of one command from the page, timed in the page. The page's clock ticks in
// whole milliseconds, so calls are timed in batches of `batch` and each batch gives the mean
// of its calls.
async function roundTrips(app, cmd, batches, batch = 1) {
  return app.driver.executeAsyncScript(
    `const [cmd, batches, batch, done] = arguments;
     (async () => {
       const times = [];
       for (let i = 0; i < batches; ++i) {
         const start = performance.now();
         for (let j = 0; j < batch; ++j) await window.webkit.messageHandlers.ipc.postMessage({ cmd, args: {} });
         times.push((performance.now() - start) / batch);
       }
       done(times);
     })();`,
    cmd,
    batches,
    batch,
  );
}

// A library of `count` chapters of ten pages each, copied from one uploaded chapter.
async function fillLibrary(app, count) {
  const page = path.join(dist, "manual/get-api-key/1.png");
  const chapter = await app.invoke("upload_files", {
    mangaTitle: "Bench",
    chapterTitle: "Seed",
    filePaths: Array(10).fill(page),
    targetLanguage: "Thai",
  });
  const chapters = path.join(app.folders.appData, "data/chapters");
  const seed = path.join(chapters, chapter.chapter_id);
  const record = JSON.parse(fs.readFileSync(path.join(seed, "chapter.json"), "utf8"));
  for (let i = 1; i < count; ++i) {
    const id = `bench_${String(i).padStart(4, "0")}`;
    fs.cpSync(seed, path.join(chapters, id), { recursive: true });
    const copy = { ...record, chapter_id: id, title: `Chapter ${i}`, updated_at: new Date(Date.UTC(2026, 0, 1, 0, 0, i)).toISOString() };
    copy.pages = record.pages.map((p) => ({ ...p, original_path: p.original_path.replace(seed, path.join(chapters, id)) }));
    fs.writeFileSync(path.join(chapters, id, "chapter.json"), JSON.stringify(copy, null, 2));
  }
}

const startup = await startupTimes();
console.log(`start to first paint, panelwright:     median ${ms(startup.program.median)} (n=${startup.program.n})`);
console.log(`start to first paint, bare WebKit window: median ${ms(startup.bare.median)} (n=${startup.bare.n})`);
console.log(`ratio: ${(startup.program.median / startup.bare.median).toFixed(2)} (goal: at most 1.2)`);

const app = await startApp();
try {
  await roundTrips(app, "list_chapters", 10, 20);
  const empty = summary(await roundTrips(app, "list_chapters", 200, 20));
  console.log(
    `list_chapters round trip, empty library (mean of 20 calls, ${empty.n} batches): ` +
      `median ${ms(empty.median)}, p99 ${ms(empty.p99)} (goal: median under 2 ms)`,
  );
  await fillLibrary(app, 1000);
  await sleep(100);
  const [first] = await roundTrips(app, "list_chapters", 1);
  const full = summary(await roundTrips(app, "list_chapters", 30));
  const listed = await app.invoke("list_chapters");
  console.log(`list_chapters round trip, ${listed.length} chapters, first list: ${ms(first)}`);
  console.log(`list_chapters round trip, ${listed.length} chapters: median ${ms(full.median)}, p99 ${ms(full.p99)}`);
} finally {
  await app.quit();
}
