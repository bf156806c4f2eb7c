// A generated chapter of 10 pages translated through the window with the fake Gemini answering
// at once: the wall time from the click on Start to the last page rendered, beside the sum of
// the same lexiscan and inkpress runs (the very command lines the app used, started through the
// same recording scripts) run alone, one after another, in the same run. Also the app's resident
// memory at start and after the chapter. BENCH_ROUNDS repeats both, alternating, for a median.
//   node bench/chapter/chapter_bench.mjs <build folder>     (inside scripts/test-session)
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { startGemini } from "../../e2e/fakes/gemini.mjs";
import { ownCpuSeconds, residentKiB } from "./app_processes.mjs";
import { makeUserFolders, startApp, waitUntil } from "../../e2e/harness.mjs";
import { chipStatuses, click, generatePages, prepareTranslation } from "../../e2e/ui.mjs";

const build = path.resolve(process.argv[2] ?? "build");
const pageCount = Number(process.env.BENCH_PAGES ?? 10);
const rounds = Number(process.env.BENCH_ROUNDS ?? 1);
const helpers = path.join(build, "scripts", "bin");

// The app looks for its helpers under <working folder>/scripts/bin first: there, each is a
// script that notes its command line (NUL-separated, one record per call) in $BENCH_HELPER_LOG
// or `log`, runs the real one and notes when it started and ended. The runs alone go through
// the same scripts, so both sides pay the same for them.
function recordingHelpers(folder, log) {
  const bin = path.join(folder, "scripts", "bin");
  fs.mkdirSync(bin, { recursive: true });
  for (const name of ["lexiscan", "inkpress", "snipframe"]) {
    // bash's own clock: a `date` process at each end would add two process starts to each call.
    const script = `#!/bin/bash\nlog=\${BENCH_HELPER_LOG:-'${log}'}\nprintf '%s\\0' ${name} "$@" >>"$log"\nprintf '\\001' >>"$log"\nstart=\${EPOCHREALTIME/[.,]/}000\n'${path.join(helpers, name)}' "$@"\nstatus=$?\necho "${name} $start \${EPOCHREALTIME/[.,]/}000" >>"$log.times"\nexit $status\n`;
    fs.writeFileSync(path.join(bin, name), script, { mode: 0o755 });
  }
}

function recordedCalls(log) {
  return fs
    .readFileSync(log, "utf8")
    .split("\x01")
    .filter(Boolean)
    .map((record) => record.split("\0").slice(0, -1));
}

// Notes, in the page, when each process_page call leaves and when its reply arrives (wall
// clock in ms, the same clock as the helpers' own notes).
const TIMING_SCRIPT = `
  const ipc = window.webkit.messageHandlers.ipc;
  const post = ipc.postMessage;
  window.__benchCalls = [];
  ipc.postMessage = async (message) => {
    const sent = Date.now();
    const reply = await post(message);
    if (message.cmd === "process_page") window.__benchCalls.push({ sent, answered: Date.now() });
    return reply;
  };`;

// Waits in the page for the last chip to turn "rendered" (a poll from here every few ms would
// itself cost the window time), a minute per script call at most.
const ALL_RENDERED_SCRIPT = `
  const done = arguments[arguments.length - 1];
  const rendered = () => [...document.querySelectorAll(".page-strip .page-chip")].every((chip) => chip.classList[1] === "rendered");
  if (rendered()) return done(true);
  const observer = new MutationObserver(() => {
    if (!rendered()) return;
    observer.disconnect();
    done(true);
  });
  observer.observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ["class"] });
  setTimeout(() => { observer.disconnect(); done(false); }, 60000);`;

async function allPagesRendered(app) {
  for (let minute = 0; minute < 10; minute++) {
    if (await app.driver.executeAsyncScript(ALL_RENDERED_SCRIPT)) return;
  }
  throw new Error("the chapter was not rendered within ten minutes");
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? NaN;

const mib = (kib) => (kib / 1024).toFixed(1);

// One chapter through the window, with fresh user folders and a fresh working folder.
async function appRun(gemini, pages) {
  const folders = makeUserFolders();
  const working = fs.mkdtempSync(path.join(os.tmpdir(), "panelwright-bench-cwd-"));
  const log = path.join(working, "helper-calls");
  recordingHelpers(working, log);
  prepareTranslation(folders, gemini.baseUrl);
  const home = process.cwd();
  process.chdir(working);
  const app = await startApp({ folders });
  process.chdir(home);
  const run = { working, log };
  try {
    const pid = app.pid();
    run.memoryAtStart = residentKiB(pid);
    const chapter = await app.invoke("upload_files", { mangaTitle: "Bench", chapterTitle: "Chapter 1", filePaths: pages, targetLanguage: "Thai" });
    await click(app, '[data-action="view-library"]');
    await click(app, '[data-action="refresh-library"]');
    await click(app, '[data-action="toggle-library-group"]');
    await click(app, `[data-action="open-chapter"][data-id="${chapter.chapter_id}"]`);
    await waitUntil("the chapter in the reader", async () => (await chipStatuses(app)).length === pageCount);
    await app.driver.executeScript(TIMING_SCRIPT);
    const cpuBefore = ownCpuSeconds(pid);
    const started = performance.now();
    await click(app, '[data-action="start"]');
    await allPagesRendered(app);
    run.appMs = performance.now() - started;
    const cpuAfter = ownCpuSeconds(pid);
    run.cpuUsed = { app: cpuAfter.app - cpuBefore.app, web: cpuAfter.web - cpuBefore.web };
    run.pageCalls = await app.driver.executeScript("return window.__benchCalls;");
    run.memoryAfter = residentKiB(pid);
  } finally {
    await app.quit();
  }
  run.calls = recordedCalls(log);
  return run;
}

// The same helper calls, one after another, through the same scripts.
function aloneRun({ working, log, calls }) {
  const helperMs = { lexiscan: 0, inkpress: 0 };
  const env = { ...process.env, BENCH_HELPER_LOG: `${log}.alone` };
  for (const [name, ...args] of calls) {
    if (!(name in helperMs)) continue;
    const started = performance.now();
    execFileSync(path.join(working, "scripts", "bin", name), args, { stdio: "ignore", env });
    helperMs[name] += performance.now() - started;
  }
  return helperMs;
}

// The helpers' runs inside the app, from the scripts' notes, and per page the gaps between
// the call, the helpers and the reply.
function insideTimes({ log, pageCalls }) {
  const insideMs = { lexiscan: 0, inkpress: 0 };
  const runs = [];
  for (const line of fs.readFileSync(`${log}.times`, "utf8").trim().split("\n")) {
    const [name, start, end] = line.split(" ");
    const ms = (ns) => Number(BigInt(ns) / 1000n) / 1000;
    runs.push({ name, start: ms(start), end: ms(end) });
    if (name in insideMs) insideMs[name] += ms(end) - ms(start);
  }
  // Per page: the call's start to lexiscan's start, lexiscan's end to inkpress's start (the
  // translation), inkpress's end to the reply in the page, and the reply to the next call.
  const gaps = { toHelpers: [], betweenHelpers: [], toReply: [], toNextCall: [] };
  pageCalls.forEach((call, i) => {
    const own = runs.filter((run) => run.start >= call.sent && run.end <= call.answered);
    if (own.length === 0) return;
    gaps.toHelpers.push(own[0].start - call.sent);
    const inkpress = own.findIndex((run) => run.name === "inkpress");
    if (inkpress > 0) gaps.betweenHelpers.push(own[inkpress].start - own[inkpress - 1].end);
    gaps.toReply.push(call.answered - own.at(-1).end);
    if (pageCalls[i + 1]) gaps.toNextCall.push(pageCalls[i + 1].sent - call.answered);
  });
  return { insideMs, gaps };
}

function report(run, helperMs) {
  const { insideMs, gaps } = insideTimes(run);
  const helpersMs = helperMs.lexiscan + helperMs.inkpress;
  const count = (name) => run.calls.filter(([n]) => n === name).length;
  console.log(`  app, Start to last page rendered:   ${(run.appMs / 1000).toFixed(2)} s`);
  console.log(`  lexiscan alone (${count("lexiscan")} runs):            ${(helperMs.lexiscan / 1000).toFixed(2)} s`);
  console.log(`  inkpress alone (${count("inkpress")} runs):            ${(helperMs.inkpress / 1000).toFixed(2)} s`);
  console.log(`  the same helper runs inside the app:  lexiscan ${(insideMs.lexiscan / 1000).toFixed(2)} s, inkpress ${(insideMs.inkpress / 1000).toFixed(2)} s`);
  console.log(`  app over the helpers' own time:     ${(((run.appMs - helpersMs) / helpersMs) * 100).toFixed(1)} %`);
  console.log(`  median per page: call to lexiscan ${median(gaps.toHelpers).toFixed(1)} ms, lexiscan's end to inkpress ${median(gaps.betweenHelpers).toFixed(1)} ms, inkpress's end to the reply ${median(gaps.toReply).toFixed(1)} ms, reply to the next call ${median(gaps.toNextCall).toFixed(1)} ms`);
  console.log(`  CPU during the chapter: app ${run.cpuUsed.app.toFixed(2)} s, web processes ${run.cpuUsed.web.toFixed(2)} s`);
  console.log(`  resident memory at start:           ${mib(run.memoryAtStart.app)} MiB (with web processes ${mib(run.memoryAtStart.withWebProcesses)} MiB)`);
  console.log(`  resident memory after the chapter:  ${mib(run.memoryAfter.app)} MiB (with web processes ${mib(run.memoryAfter.withWebProcesses)} MiB)`);
  return (run.appMs - helpersMs) / helpersMs;
}

const gemini = await startGemini();
const pages = generatePages(path.join(makeUserFolders().root, "pages"), pageCount);
const overheads = [];
try {
  console.log(`chapter of ${pageCount} generated pages, fake Gemini answering at once`);
  for (let round = 1; round <= rounds; round++) {
    const run = await appRun(gemini, pages);
    const helperMs = aloneRun(run);
    if (rounds > 1) console.log(`round ${round}`);
    overheads.push(report(run, helperMs));
  }
} finally {
  await gemini.close();
}
if (rounds > 1) {
  const figures = overheads.map((o) => `${(o * 100).toFixed(1)} %`).join(", ");
  console.log(`app over the helpers' own time, median of ${rounds} rounds: ${(median(overheads) * 100).toFixed(1)} % (${figures})`);
}
