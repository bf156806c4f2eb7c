// Memory over a read-through in Chromium on the built dist/: a chapter of 100 distinct scanned
// pages turned one page at a time with the arrow key, each page's image loaded before the next
// turn. Printed: the proportional set size (PSS) of the browser and all its processes at pages
// 10, 50 and 100, after a garbage collection and a memory-pressure signal, each read in a browser
// of its own. Reference, in the same run: a bare page of the same
// origin showing the same images one after another through one <img> with data URLs.
//
//   node bench/frontend/read_through_bench.mjs [pages]      (after `npm run build` in frontend/)

import { readFileSync, readdirSync } from "node:fs";
import { launchChromium, openApp } from "../../frontend/tests/browser/support/app_page.mjs";
import { CHAPTER_URL, SETTINGS_WITH_KEY, chapterFixture, scannedPageImage } from "../../frontend/tests/browser/support/fixtures.mjs";

const PAGES = Number(process.argv[2] ?? 100);
const MARKS = new Set([10, 50, PAGES]);

/** PSS in MiB of this process's descendants (the browser and its renderers, GPU and utility processes). */
function descendantsPss() {
  const parents = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {
      // The process ended meanwhile.
    }
  }
  const inTree = (pid) => {
    for (let p = parents.get(pid); p; p = parents.get(p)) if (p === process.pid) return true;
    return false;
  };
  let kib = 0;
  for (const pid of parents.keys()) {
    if (!inTree(pid)) continue;
    try {
      kib += Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"))?.[1] ?? 0);
    } catch {
      // The process ended meanwhile.
    }
  }
  return kib / 1024;
}

/** Collects garbage and lets the browser drop its caches, so that what is left is what is held. */
async function settle(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Memory.simulatePressureNotification", { level: "critical" });
  await cdp.send("HeapProfiler.collectGarbage");
  await cdp.detach();
  await page.waitForTimeout(500);
}

async function readThrough(name, page, turn) {
  const line = [];
  for (let n = 1; n <= PAGES; n++) {
    if (n > 1) await turn(n);
    if (MARKS.has(n)) {
      await settle(page);
      line.push(`page ${String(n).padStart(3)}: ${descendantsPss().toFixed(0).padStart(5)} MiB`);
    }
  }
  console.log(`${name.padEnd(34)} ${line.join("   ")}`);
}

const images = Array.from({ length: PAGES }, () => scannedPageImage(760, 1100));
console.log(`${PAGES} pages, PNG data URLs of ${(images[0].length / 1e6).toFixed(2)} MB each`);
let browser = await launchChromium();
try {
  const app = await openApp(browser, { width: 1920, height: 1080 }, {
    settings: SETTINGS_WITH_KEY,
    chapter: chapterFixture(PAGES),
    pageImages: images,
    processPage: "pending",
  });
  await app.fill("#url-input", CHAPTER_URL);
  await app.click('[data-action="start"]');
  await app.waitForFunction(() => document.querySelector(".page-image")?.complete);
  await app.locator(".page-image").click();
  await readThrough("app, arrow key per page", app, async (n) => {
    await app.keyboard.press("ArrowRight");
    await app.waitForFunction((pill) => {
      const image = document.querySelector(".page-image");
      return document.querySelector(".page-status .pill")?.textContent?.startsWith(pill) && image?.complete && image.naturalWidth > 0;
    }, `Page ${n} /`);
  });
  await browser.close();

  browser = await launchChromium();
  const bare = await openApp(browser, { width: 1920, height: 1080 }, { settings: SETTINGS_WITH_KEY });
  await bare.evaluate(() => {
    document.body.innerHTML = '<img id="bare" alt="">';
  });
  await readThrough("reference: bare <img>, data URLs", bare, async (n) => {
    await bare.evaluate(async (src) => {
      const image = document.getElementById("bare");
      image.src = src;
      await image.decode();
    }, images[n - 1]);
  });
  await bare.close();
} finally {
  await browser.close();
}
