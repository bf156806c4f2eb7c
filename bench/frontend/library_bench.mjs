// Cost of the library view with a large library in Chromium on the built dist/: a redraw (by a
// progress event) and a redraw from scratch, with every group collapsed and with every group
// expanded, expanding every group one click at a time (each click followed by the style and
// layout pass the next frame would make), and scrolling through the expanded list (rows coming
// near are drawn then). Reference, in the same run: the browser replacing the same markup
// through innerHTML, and the sum of those replacements over the expand clicks.
//
//   node bench/frontend/library_bench.mjs [chapters] [chapters per manga]   (after `npm run build` in frontend/)

import { launchChromium, openApp } from "../../frontend/tests/browser/support/app_page.mjs";
import { SETTINGS_WITH_KEY, libraryFixture } from "../../frontend/tests/browser/support/fixtures.mjs";

const CHAPTERS = Number(process.argv[2] ?? 2000);
const PER_MANGA = Number(process.argv[3] ?? 10);
const RUNS = 15;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

function row(name, samples) {
  const ms = (v) => v.toFixed(2).padStart(9);
  console.log(`${name.padEnd(52)} median ${ms(median(samples))} ms  worst ${ms(Math.max(...samples))} ms  (n=${samples.length})`);
}

/**
 * Runs in the page: a redraw by a progress event (which leaves the library unchanged), a redraw
 * of the whole page from scratch, and the reference, innerHTML of the same markup.
 */
function redraws(runs) {
  const app = document.getElementById("app");
  const markup = app.innerHTML;
  let tick = 0;
  const progress = { active: true, chapterId: "other", pageIndex: 0, pageCount: 1, stage: "ocr", stageLabel: "OCR", pageWeightPercent: 0, overallPercent: 0, indeterminate: false };
  const fit = () => window.__panelwrightEvent("task-progress", { ...progress, message: `Reading text (${tick++})` });
  const time = (op) => {
    const samples = [];
    for (let i = 0; i < runs + 3; i++) {
      const start = performance.now();
      op();
      void app.offsetHeight;
      if (i >= 3) samples.push(performance.now() - start);
    }
    return samples;
  };
  const innerHTML = time(() => {
    app.innerHTML = markup;
  });
  const scratch = time(() => {
    app.innerHTML = "";
    fit();
  });
  fit();
  const render = time(fit);
  return { render, scratch, innerHTML };
}

/**
 * Runs in the page: clicks every group head in turn, each followed by a layout pass. A head the
 * click before replaced is looked up again by its group (outside the timing).
 */
function expandAll() {
  const app = document.getElementById("app");
  const heads = [...document.querySelectorAll('[data-action="toggle-library-group"]')];
  let total = 0;
  for (const first of heads) {
    const key = CSS.escape(first.dataset.group);
    const head = first.isConnected ? first : document.querySelector(`[data-action="toggle-library-group"][data-group="${key}"]`);
    const start = performance.now();
    head.click();
    void app.offsetHeight;
    total += performance.now() - start;
  }
  return { groups: heads.length, total, expanded: document.querySelectorAll(".library-group.expanded").length };
}

/**
 * Runs in the page: scrolls the list from top to bottom one list height at a time, each step
 * followed by its scroll event (rows that come near are drawn then) and a layout pass.
 */
function scrollThrough() {
  const app = document.getElementById("app");
  const list = document.querySelector(".library-list");
  const steps = [];
  for (let top = 0; top < list.scrollHeight - list.clientHeight; top += list.clientHeight) {
    const start = performance.now();
    list.scrollTop = top + list.clientHeight;
    list.dispatchEvent(new Event("scroll"));
    void app.offsetHeight;
    steps.push(performance.now() - start);
  }
  list.scrollTop = 0;
  return steps;
}

/** Runs in the page: the reference for expandAll, innerHTML of the whole page after each click. */
function expandAllReference() {
  const app = document.getElementById("app");
  const keys = [...document.querySelectorAll('[data-action="toggle-library-group"]')].map((head) => head.dataset.group);
  let total = 0;
  for (const key of keys) {
    document.querySelector(`[data-action="toggle-library-group"][data-group="${CSS.escape(key)}"]`).click();
    const markup = app.innerHTML;
    const start = performance.now();
    app.innerHTML = markup;
    void app.offsetHeight;
    total += performance.now() - start;
  }
  return total;
}

const library = libraryFixture(CHAPTERS).map((item, i) => ({
  ...item,
  manga_title: `Series ${Math.floor(i / PER_MANGA)}`,
  title: `Chapter ${(i % PER_MANGA) + 1}`,
}));
const browser = await launchChromium();
try {
  const open = async () => {
    const page = await openApp(browser, { width: 1920, height: 1080 }, { settings: SETTINGS_WITH_KEY, library });
    await page.click('[data-action="view-library"]');
    await page.waitForSelector(".library-group");
    return page;
  };
  let page = await open();
  const groups = await page.locator(".library-group").count();
  console.log(`Chromium ${browser.version()}, 1920x1080, library of ${library.length} chapters in ${groups} groups`);
  const collapsed = await page.evaluate(redraws, RUNS);
  row("redraw + layout, all collapsed", collapsed.render);
  row("redraw from scratch + layout, all collapsed", collapsed.scratch);
  row("reference: innerHTML of that markup + layout", collapsed.innerHTML);

  const expand = await page.evaluate(expandAll);
  console.log(`${"expand all groups, one click each + layout".padEnd(52)} total  ${expand.total.toFixed(1).padStart(9)} ms  (${expand.groups} clicks, ${expand.expanded} groups open)`);
  const scrolled = await page.evaluate(scrollThrough);
  console.log(`${"scroll all expanded, one list height a step".padEnd(52)} total  ${scrolled.reduce((a, b) => a + b, 0).toFixed(1).padStart(9)} ms  (${scrolled.length} steps, worst ${Math.max(...scrolled).toFixed(1)} ms)`);
  const expanded = await page.evaluate(redraws, RUNS);
  row("redraw + layout, all expanded", expanded.render);
  row("redraw from scratch + layout, all expanded", expanded.scratch);
  row("reference: innerHTML of that markup + layout", expanded.innerHTML);
  await page.close();

  page = await open();
  const reference = await page.evaluate(expandAllReference);
  console.log(`${"reference: innerHTML of the page after each click".padEnd(52)} total  ${reference.toFixed(1).padStart(9)} ms`);
  await page.close();
} finally {
  await browser.close();
}
