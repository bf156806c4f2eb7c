// Render cost of the front end in Chromium on the built dist/: one full renderApp and the
// re-render one progress event causes, with a stubbed library of 500 chapters and an open
// chapter of 300 pages; beside them, as the reference, the browser's own cost of replacing the
// same markup through innerHTML. Then the size of the script and style sheet, raw and Brotli.
//
//   node bench/frontend/render_bench.mjs      (after `npm run build` in frontend/)

import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";
import { launchChromium, openApp } from "../../frontend/tests/browser/support/app_page.mjs";
import { CHAPTER_URL, SETTINGS_WITH_KEY, chapterFixture, libraryFixture, scannedPageImage, PROGRESS_EVENT } from "../../frontend/tests/browser/support/fixtures.mjs";

const WARM_UP = 30;
const RUNS = 300;
const DIST = join(import.meta.dirname, "../../frontend/dist");

/**
 * Runs in the page: times each operation `runs` times, the operations taking turns so that a
 * busy machine slows them alike; each run is followed by a forced style and layout pass.
 */
function timeInPage({ operations, warmUp, runs, event }) {
  const app = document.getElementById("app");
  let tick = 0;
  const progress = () => ({ ...event, message: `${event.message} (${tick++})` });
  const markup = app.innerHTML.replace(/ src="[^"]*"/, "");
  const run = {
    render: () => document.querySelector('[data-action="fit-height"]').click(),
    progress: () => window.__panelwrightEvent("task-progress", progress()),
    innerHTML: () => {
      app.innerHTML = markup;
    },
  };
  const samples = Object.fromEntries(operations.map((name) => [name, { script: [], withLayout: [] }]));
  for (let i = 0; i < warmUp + runs; i++) {
    for (const name of operations) {
      const start = performance.now();
      run[name]();
      const scripted = performance.now();
      void document.documentElement.getBoundingClientRect().height;
      void app.offsetHeight;
      const laidOut = performance.now();
      if (i < warmUp) continue;
      samples[name].script.push(scripted - start);
      samples[name].withLayout.push(laidOut - start);
    }
  }
  return samples;
}

function stats(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  const median = sorted.length % 2 ? sorted[(sorted.length - 1) / 2] : (sorted[sorted.length / 2 - 1] + sorted[sorted.length / 2]) / 2;
  return { median, worst: sorted.at(-1) };
}

function row(name, samples) {
  const s = stats(samples.script);
  const l = stats(samples.withLayout);
  const ms = (v) => v.toFixed(2).padStart(7);
  console.log(`${name.padEnd(34)} script median ${ms(s.median)} ms  worst ${ms(s.worst)} ms   +layout median ${ms(l.median)} ms  worst ${ms(l.worst)} ms`);
}

function sizes() {
  for (const file of readdirSync(join(DIST, "assets")).map((name) => `assets/${name}`)) {
    const bytes = readFileSync(join(DIST, file));
    const brotli = brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } });
    console.log(`${file.padEnd(24)} ${String(bytes.length).padStart(8)} bytes raw  ${String(brotli.length).padStart(7)} bytes Brotli`);
  }
}

const pageImage = scannedPageImage();
const browser = await launchChromium();
try {
  const page = await openApp(browser, { width: 1920, height: 1080 }, {
    settings: SETTINGS_WITH_KEY,
    library: libraryFixture(500),
    chapter: chapterFixture(300),
    pageImages: [pageImage],
    processPage: "pending",
  });
  await page.fill("#url-input", CHAPTER_URL);
  await page.click('[data-action="start"]');
  await page.waitForSelector(".page-image");
  const chips = await page.locator(".page-chip").count();

  console.log(`Chromium ${browser.version()}, 1920x1080, library of 500 chapters, open chapter of ${chips} pages, job running`);
  console.log(`page image: a PNG data URL of ${(pageImage.length / 1e6).toFixed(2)} MB`);
  console.log(`${RUNS} timed runs after ${WARM_UP} warm-up runs each; +layout includes the forced style and layout pass`);
  const samples = await page.evaluate(timeInPage, { operations: ["render", "progress", "innerHTML"], warmUp: WARM_UP, runs: RUNS, event: PROGRESS_EVENT });
  row("full renderApp (fit-height click)", samples.render);
  row("re-render by one progress event", samples.progress);
  row("reference: innerHTML, markup no src", samples.innerHTML);
  sizes();
} finally {
  await browser.close();
}
