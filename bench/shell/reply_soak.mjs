// Soak of the bridge's late replies: 500 asynchronous commands from the page whose replies
// come 0-3 s late (web imports of a site that answers slowly, half of them refused), while a
// chapter is translated page after page through a Gemini that also answers 0-3 s late, so
// progress events run between the replies. Reports whether every reply arrived and the
// program stayed up, and the resident memory of the program and its web processes along the
// way, beside the same figure at the start.
//   node bench/shell/reply_soak.mjs <build folder>     (inside scripts/test-session)
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { startGemini } from "../../e2e/fakes/gemini.mjs";
import { makeUserFolders, sleep } from "../../e2e/harness.mjs";
import { generatePages, programPid, startWithGemini } from "../../e2e/scenario.mjs";

const COMMANDS = Number(process.env.SOAK_COMMANDS ?? 500);
const IN_FLIGHT = 16;
const MAX_DELAY_MS = 3000;
const lateBy = () => sleep(Math.random() * MAX_DELAY_MS);

// A web site whose every answer is late: /chapter/N shows two page images (the fewest an
// import takes), anything else is missing.
async function startSlowSite(image) {
  const server = http.createServer(async (request, response) => {
    await lateBy();
    if (request.url.startsWith("/chapter/")) {
      response.writeHead(200, { "content-type": "text/html" });
      response.end('<html><body><img src="/page-1.png"><img src="/page-2.png"></body></html>');
    } else if (/^\/page-[12]\.png$/.test(request.url)) {
      response.writeHead(200, { "content-type": "image/png" });
      response.end(image);
    } else {
      response.writeHead(404, { "content-type": "text/plain" });
      response.end("not found");
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { base: `http://127.0.0.1:${server.address().port}`, close: () => new Promise((r) => server.close(r)) };
}

// Resident memory of a process and all its descendants, in MiB.
function treeRssMib(root) {
  const children = new Map();
  for (const name of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      children.set(parent, [...(children.get(parent) ?? []), Number(name)]);
    } catch {}
  }
  let kib = 0;
  for (const stack = [root]; stack.length > 0; ) {
    const pid = stack.pop();
    try {
      kib += Number(fs.readFileSync(`/proc/${pid}/status`, "utf8").match(/VmRSS:\s+(\d+)/)?.[1] ?? 0);
    } catch {}
    stack.push(...(children.get(pid) ?? []));
  }
  return kib / 1024;
}

const folders = makeUserFolders();
const [pagePath] = generatePages(folders.root, ["english"]);
const site = await startSlowSite(fs.readFileSync(pagePath));
const gemini = await startGemini();
gemini.answer = () => lateBy().then(() => undefined);
const app = await startWithGemini(gemini, { folders });
let failed = false;
try {
  const chapter = await app.invoke("upload_files", {
    mangaTitle: "Soak",
    chapterTitle: "Pages",
    filePaths: generatePages(path.join(folders.root, "chapter"), Array(6).fill("english")),
    targetLanguage: "Thai",
  });
  const pid = programPid(app);
  const samples = [{ done: 0, mib: treeRssMib(pid) }];

  // In the page: the imports, IN_FLIGHT at a time, and the chapter's pages over and over
  // until the imports are through; every settled reply is counted by its kind.
  const started = Date.now();
  await app.driver.manage().setTimeouts({ script: 30 * 60 * 1000 });
  const run = app.driver.executeAsyncScript(
    `const [base, total, inFlight, chapterId, done] = arguments;
     const ipc = (cmd, args) => window.webkit.messageHandlers.ipc.postMessage({ cmd, args });
     const tally = { ok: 0, refused: 0, unexpected: [], pages: 0, events: 0 };
     const dispatch = window.__panelwrightEvent;
     window.__panelwrightEvent = (name, payload) => { tally.events += 1; dispatch?.(name, payload); };
     window.__soakDone = 0;
     let next = 0;
     const importOne = async () => {
       for (let i = next++; i < total; i = next++) {
         const good = i % 2 === 0;
         const url = base + (good ? '/chapter/' : '/missing/') + i;
         try {
           await ipc('import_web_chapter', { url, mangaTitle: 'Soak ' + i, chapterTitle: 'One', targetLanguage: 'Thai' });
           if (good) tally.ok += 1; else tally.unexpected.push('accepted ' + url);
         } catch (error) {
           if (good) tally.unexpected.push(String(error?.message ?? error)); else tally.refused += 1;
         }
         window.__soakDone += 1;
       }
     };
     let importing = true;
     const translate = async () => {
       for (let page = 0; importing; page = (page + 1) % 6) {
         await ipc('process_page', { chapterId, pageIndex: page, targetLanguage: 'Thai' }).catch(() => {});
         tally.pages += 1;
       }
     };
     const pages = translate();
     Promise.all(Array.from({ length: inFlight }, importOne))
       .then(() => { importing = false; return pages; })
       .then(() => done(tally));`,
    site.base,
    COMMANDS,
    IN_FLIGHT,
    chapter.chapter_id,
  );
  let finished = null;
  run.then((tally) => (finished = tally), (error) => (finished = { error: String(error) }));
  while (finished === null) {
    await sleep(5000);
    const soFar = await app.driver.executeScript("return window.__soakDone").catch(() => null);
    if (soFar !== null) samples.push({ done: soFar, mib: treeRssMib(pid) });
  }
  const seconds = (Date.now() - started) / 1000;
  await app.driver.close().catch(() => {});
  const status = await app.exitStatus();
  failed = finished.error !== undefined || finished.unexpected?.length > 0 || status !== 0;

  console.log(`late replies: ${COMMANDS} imports (0-${MAX_DELAY_MS} ms late, ${IN_FLIGHT} in flight) in ${seconds.toFixed(0)} s`);
  console.log(`  accepted ${finished.ok}, refused ${finished.refused}, unexpected ${JSON.stringify(finished.unexpected ?? finished.error)}`);
  console.log(`  meanwhile ${finished.pages} page commands, ${finished.events} progress events`);
  console.log(`  program exit status on close: ${status} (0 = it stayed up and closed cleanly)`);
  const warm = samples.find((s) => s.done >= COMMANDS / 10) ?? samples[0];
  const last = samples.at(-1);
  console.log(
    `  resident memory, program and web processes: start ${samples[0].mib.toFixed(0)} MiB, after ${warm.done} replies ` +
      `${warm.mib.toFixed(0)} MiB, after ${last.done} replies ${last.mib.toFixed(0)} MiB (growth after warm-up: ` +
      `${(last.mib - warm.mib).toFixed(0)} MiB)`,
  );
  if (failed) console.log(`  stderr of the program:\n${app.stderr()}`);
} finally {
  await app.quit();
  await gemini.close();
  await site.close();
}
process.exitCode = failed ? 1 : 0;
