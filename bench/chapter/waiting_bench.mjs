// CPU of the app and its web processes while a page waits on the model (a fake Gemini that
// answers after a minute), beside the same window with the chapter open and no job, in the
// same run: what the running marks cost while nothing else happens.
//   node bench/chapter/waiting_bench.mjs <build folder>     (inside scripts/test-session)
import path from "node:path";
import { startGemini } from "../../e2e/fakes/gemini.mjs";
import { ownCpuSeconds } from "./app_processes.mjs";
import { makeUserFolders, startApp, waitUntil } from "../../e2e/harness.mjs";
import { chipStatuses, click, generatePages, prepareTranslation } from "../../e2e/ui.mjs";

const SAMPLE_MS = 5000;

async function sample(pid, label) {
  const before = ownCpuSeconds(pid);
  await new Promise((resolve) => setTimeout(resolve, SAMPLE_MS));
  const after = ownCpuSeconds(pid);
  const app = after.app - before.app;
  const web = after.web - before.web;
  const share = ((app + web) / (SAMPLE_MS / 1000)) * 100;
  console.log(`  ${label.padEnd(30)} app ${app.toFixed(2)} s, web processes ${web.toFixed(2)} s in ${SAMPLE_MS / 1000} s (${share.toFixed(1)} % of a core)`);
}

const build = path.resolve(process.argv[2] ?? "build");
const folders = makeUserFolders();
const gemini = await startGemini();
gemini.delayMs = 90_000;
prepareTranslation(folders, gemini.baseUrl);
const pages = generatePages(path.join(folders.root, "pages"), 3);
const app = await startApp({ folders });
try {
  const pid = app.pid();
  const chapter = await app.invoke("upload_files", { mangaTitle: "Bench", chapterTitle: "Chapter 1", filePaths: pages, targetLanguage: "Thai" });
  await click(app, '[data-action="view-library"]');
  await click(app, '[data-action="refresh-library"]');
  await click(app, '[data-action="toggle-library-group"]');
  await click(app, `[data-action="open-chapter"][data-id="${chapter.chapter_id}"]`);
  await waitUntil("the chapter in the reader", async () => (await chipStatuses(app)).length === pages.length);
  console.log(`${build}: a chapter of ${pages.length} pages open in the reader`);
  await new Promise((resolve) => setTimeout(resolve, 10_000)); // start-up work settled
  await sample(pid, "no job (reference):");
  await click(app, '[data-action="start"]');
  await waitUntil("the request at the model", async () => gemini.requests.length > 0);
  await new Promise((resolve) => setTimeout(resolve, 1000));
  for (let i = 0; i < 4; i++) await sample(pid, "a page waiting on the model:");
} finally {
  await app.quit();
  await gemini.close();
}
