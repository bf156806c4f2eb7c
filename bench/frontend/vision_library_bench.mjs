// Cost of the vision-fix drag and of the library view in Chromium on the built dist/.
//   Drag: a real mouse drag (Playwright's input, 400 moves) over the overlay of a page with 300
//   OCR boxes; the time of each pointermove's handlers, taken between a window listener in the
//   capture phase and one in the bubble phase, and with the style and layout pass it causes.
//   Reference: one full renderApp of the same page, what a re-render per move would cost.
//   Library: renderApp of the library view with 1,000 chapters in 100 groups, all collapsed and
//   all expanded; reference: the browser replacing the same markup through innerHTML.
//
//   node bench/frontend/vision_library_bench.mjs      (after `npm run build` in frontend/)

import { launchChromium, openApp } from "../../frontend/tests/browser/support/app_page.mjs";
import { SETTINGS_WITH_KEY, chapterFixture, libraryFixture, ocrOverlay, pageImage } from "../../frontend/tests/browser/support/fixtures.mjs";

const WARM_UP = 20;
const RUNS = 200;
const MOVES = 400;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

function row(name, samples) {
  const ms = (v) => v.toFixed(3).padStart(8);
  const sorted = [...samples].sort((a, b) => a - b);
  const p95 = sorted[Math.floor(sorted.length * 0.95)];
  console.log(`${name.padEnd(44)} median ${ms(median(samples))} ms  p95 ${ms(p95)} ms  worst ${ms(sorted.at(-1))} ms  (n=${samples.length})`);
}

/** Runs in the page: records each pointermove's handler time and handler + layout time. */
function recordMoves() {
  const log = { handler: [], withLayout: [] };
  let start = 0;
  window.addEventListener("pointermove", () => (start = performance.now()), { capture: true });
  window.addEventListener("pointermove", () => {
    const handled = performance.now();
    void document.querySelector(".vision-overlay")?.getBoundingClientRect();
    void document.body.offsetHeight;
    log.handler.push(handled - start);
    log.withLayout.push(performance.now() - start);
  });
  window.__moveLog = log;
}

/** Runs in the page: times `operations` in turns, each followed by a forced layout. */
function timeInPage({ operations, warmUp, runs }) {
  const app = document.getElementById("app");
  const markup = app.innerHTML.replace(/ src="[^"]*"/, "");
  const run = {
    render: () => document.querySelector('[data-action="fit-height"]').click(),
    innerHTML: () => {
      app.innerHTML = markup;
    },
  };
  const samples = Object.fromEntries(operations.map((name) => [name, []]));
  for (let i = 0; i < warmUp + runs; i++) {
    for (const name of operations) {
      const start = performance.now();
      run[name]();
      void app.offsetHeight;
      if (i >= warmUp) samples[name].push(performance.now() - start);
    }
  }
  return samples;
}

async function dragBench(browser) {
  const page = await openApp(browser, { width: 1920, height: 1080 }, {
    settings: SETTINGS_WITH_KEY,
    library: libraryFixture(40),
    chapter: chapterFixture(24),
    pageImages: [pageImage(1)],
    ocrOverlay: ocrOverlay(300),
  });
  await page.click('[data-action="view-library"]');
  await page.click('[data-group="Series 0"]');
  await page.click('[data-action="open-chapter"]');
  await page.waitForSelector(".page-image");
  await page.click('[data-action="vision-fix"]');
  await page.waitForSelector(".vision-overlay");
  await page.evaluate(recordMoves);
  const box = await page.locator(".vision-overlay").boundingBox();
  const at = (fx, fy) => [box.x + box.width * fx, box.y + box.height * fy];
  await page.mouse.move(...at(0.02, 0.01));
  await page.mouse.down();
  await page.mouse.move(...at(0.98, 0.95), { steps: MOVES / 2 });
  await page.mouse.move(...at(0.3, 0.2), { steps: MOVES / 2 });
  await page.mouse.up();
  const log = await page.evaluate(() => window.__moveLog);
  const selected = await page.locator(".vision-bbox.selected").count();
  const boxes = await page.locator(".vision-bbox").count();
  const reference = await page.evaluate(timeInPage, { operations: ["render"], warmUp: WARM_UP, runs: RUNS });
  console.log(`drag over ${boxes} OCR boxes, ${log.handler.length} pointermove events, ${selected} boxes selected at the end`);
  row("pointermove handlers", log.handler);
  row("pointermove handlers + style/layout", log.withLayout);
  row("reference: one full renderApp + layout", reference.render);
  await page.close();
}

async function libraryBench(browser) {
  const library = libraryFixture(1000).map((item, i) => ({ ...item, manga_title: `Series ${i % 100}`, title: `Chapter ${Math.floor(i / 100) + 1}` }));
  const page = await openApp(browser, { width: 1920, height: 1080 }, { settings: SETTINGS_WITH_KEY, library });
  await page.click('[data-action="view-library"]');
  await page.waitForSelector(".library-group");
  const groups = await page.locator(".library-group").count();
  console.log(`library of ${library.length} chapters in ${groups} groups`);
  const collapsed = await page.evaluate(timeInPage, { operations: ["render", "innerHTML"], warmUp: WARM_UP, runs: RUNS });
  row("library renderApp + layout, all collapsed", collapsed.render);
  row("reference: innerHTML of that markup", collapsed.innerHTML);
  await page.evaluate(() => {
    for (const head of document.querySelectorAll('[data-action="toggle-library-group"]')) {
      document.querySelector(`[data-group="${head.getAttribute("data-group")}"]`).click();
    }
  });
  const rows = await page.locator(".library-row").count();
  const expanded = await page.evaluate(timeInPage, { operations: ["render", "innerHTML"], warmUp: 5, runs: 40 });
  row(`library renderApp + layout, all expanded (${rows} rows)`, expanded.render);
  row("reference: innerHTML of that markup", expanded.innerHTML);
  await page.close();
}

const browser = await launchChromium();
try {
  console.log(`Chromium ${browser.version()}, 1920x1080`);
  await dragBench(browser);
  await libraryBench(browser);
} finally {
  await browser.close();
}
