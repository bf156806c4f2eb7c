// Layout of the built page in Chromium: fit height, fit width, scroll memory, and screenshots
// of the reader (written to test-results/screenshots/ for a person to look at).

import { join } from "node:path";
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openApp, type StubFixtures } from "./support/app_page.mjs";
import { SHOTS, chromiumForSuite, settle } from "./support/suite.mjs";
import { CHAPTER_URL, SETTINGS_WITH_KEY, chapterFixture, libraryFixture, pageImage, PROGRESS_EVENT } from "./support/fixtures.mjs";

const chromium = chromiumForSuite();

function fixtures(pageCount: number, processPage: StubFixtures["processPage"] = "pending"): StubFixtures {
  return {
    settings: SETTINGS_WITH_KEY,
    library: libraryFixture(120),
    chapter: chapterFixture(pageCount),
    pageImages: [pageImage(1), pageImage(2), pageImage(3, 1600, 1000)],
    processPage,
  };
}

/** Starts a job on the stubbed chapter and waits for its first page image. */
async function openChapterByStart(page: Page): Promise<void> {
  await page.fill("#url-input", CHAPTER_URL);
  await page.click('[data-action="start"]');
  await page.waitForSelector(".page-image");
}


async function box(page: Page, selector: string) {
  const rect = await page.locator(selector).boundingBox();
  if (!rect) throw new Error(`${selector} not drawn`);
  return rect;
}

function fitHeight(page: Page): Promise<number> {
  return page.evaluate(() => parseFloat(document.documentElement.style.getPropertyValue("--reader-fit-height")));
}

function emitProgress(page: Page, message: string): Promise<void> {
  return page.evaluate((payload) => window.__panelwrightEvent!("task-progress", payload), { ...PROGRESS_EVENT, message });
}

describe("reader layout", () => {
  it.each([
    [960, 640],
    [1920, 1080],
  ])("fits the whole page at %ix%i and takes screenshots", async (width, height) => {
    const page = await openApp(chromium(), { width, height }, fixtures(24));
    await settle(page);
    await page.screenshot({ path: join(SHOTS, `reader-empty-${width}x${height}.png`) });
    await openChapterByStart(page);
    await settle(page);

    const surface = await box(page, ".reader-surface");
    const image = await box(page, ".page-image");
    const fit = await fitHeight(page);
    expect(fit).toBeGreaterThanOrEqual(120);
    expect(Math.abs(image.height - fit)).toBeLessThan(1.5);
    expect(await box(page, ".page-frame")).toEqual(image);
    expect(Math.abs(image.width / image.height - 1000 / 1500)).toBeLessThan(0.01);
    expect(image.y).toBeGreaterThanOrEqual(surface.y - 0.5);
    expect(image.y + image.height).toBeLessThanOrEqual(surface.y + surface.height + 0.5);
    expect(image.x + image.width).toBeLessThanOrEqual(surface.x + surface.width + 0.5);
    expect(await page.evaluate(() => document.querySelector(".reader-surface")!.scrollHeight <= document.querySelector(".reader-surface")!.clientHeight)).toBe(true);
    // Nothing of the shell spills out of the window.
    expect(await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.scrollHeight])).toEqual([width, height]);
    await page.screenshot({ path: join(SHOTS, `reader-running-${width}x${height}.png`) });

    await page.click('[data-action="fit-width"]');
    await settle(page);
    const wide = await box(page, ".page-image");
    const surfaceInner = await page.evaluate(() => {
      const el = document.querySelector(".reader-surface")!;
      const style = getComputedStyle(el);
      return el.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    });
    expect(Math.abs(wide.width - surfaceInner)).toBeLessThan(1.5);
    expect(await page.evaluate(() => document.querySelector(".reader-surface")!.scrollHeight > document.querySelector(".reader-surface")!.clientHeight)).toBe(true);
    await page.screenshot({ path: join(SHOTS, `reader-fit-width-${width}x${height}.png`) });
    await page.close();
  });

  it.each([
    [1366, 768],
    [960, 640],
  ])("keeps Start in view without scrolling the sidebar at %ix%i", async (width, height) => {
    const page = await openApp(chromium(), { width, height }, fixtures(24));
    await openChapterByStart(page);
    await emitProgress(page, PROGRESS_EVENT.message);
    await settle(page);
    // Clicking Start scrolled it into view; a user arriving at the sidebar sees its top.
    await page.evaluate(() => (document.querySelector(".sidebar")!.scrollTop = 0));
    await settle(page);
    const start = await page.evaluate(() => {
      const sidebar = document.querySelector(".sidebar")!;
      const button = document.querySelector('[data-action="start"]')!;
      const view = sidebar.getBoundingClientRect();
      const rect = button.getBoundingClientRect();
      return {
        scrollTop: sidebar.scrollTop,
        inView: rect.top >= view.top && rect.bottom <= view.bottom,
        uncovered: document.elementFromPoint(rect.x + rect.width / 2, rect.y + rect.height / 2) === button,
      };
    });
    expect(start).toEqual({ scrollTop: 0, inView: true, uncovered: true });
    await page.screenshot({ path: join(SHOTS, `sidebar-running-${width}x${height}.png`) });
    await page.close();
  });

  it("frames a wide page exactly inside the surface width", async () => {
    const page = await openApp(chromium(), { width: 960, height: 1000 }, fixtures(6));
    await openChapterByStart(page);
    await page.click('.page-chip[data-page="2"]');
    await page.waitForFunction(() => document.querySelector(".page-image")?.getAttribute("src")?.length && document.querySelector(".pill")?.textContent === "Page 3 / 6");
    await settle(page);
    const surface = await page.evaluate(() => {
      const el = document.querySelector(".reader-surface")!;
      const style = getComputedStyle(el);
      return el.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    });
    const frame = await box(page, ".page-frame");
    const image = await box(page, ".page-image");
    expect(frame).toEqual(image);
    expect(Math.abs(image.width - surface)).toBeLessThan(1.5);
    expect(Math.abs(image.width / image.height - 1.6)).toBeLessThan(0.01);
    expect(image.height).toBeLessThan(await fitHeight(page));
    await page.screenshot({ path: join(SHOTS, "reader-wide-page-960x1000.png") });
    await page.close();
  });

  it("never lets the fit height fall under 120 px", async () => {
    const page = await openApp(chromium(), { width: 1000, height: 200 }, fixtures(6));
    await openChapterByStart(page);
    await settle(page);
    expect(await fitHeight(page)).toBe(120);
    await page.setViewportSize({ width: 1000, height: 700 });
    await settle(page);
    expect(await fitHeight(page)).toBeGreaterThan(400);
    await page.close();
  });

  it("eases the progress bar from its last width to the new one", async () => {
    const page = await openApp(chromium(), { width: 960, height: 640 }, fixtures(24));
    await openChapterByStart(page);
    await page.evaluate((payload) => window.__panelwrightEvent!("task-progress", payload), { ...PROGRESS_EVENT, pageCount: 24, pageWeightPercent: 0 });
    await settle(page);
    const easing = await page.evaluate((payload) => {
      const before = document.querySelector<HTMLElement>(".progress-fill")!.style.width;
      window.__panelwrightEvent!("task-progress", payload);
      const fill = document.querySelector<HTMLElement>(".progress-fill")!;
      return {
        moved: fill.style.width !== before,
        reached: fill.style.width === `${fill.dataset.percent}%`,
        transitions: fill.getAnimations().map((a) => (a as CSSTransition).transitionProperty),
      };
    }, { ...PROGRESS_EVENT, pageCount: 24, stage: "done", pageWeightPercent: 100 });
    expect(easing).toEqual({ moved: true, reached: true, transitions: ["width"] });
    await page.close();
  });

  it("steps the running marks together on one clock, without CSS animations", async () => {
    const page = await openApp(chromium(), { width: 960, height: 640 }, fixtures(24));
    await openChapterByStart(page);
    await page.evaluate((payload) => window.__panelwrightEvent!("task-progress", payload), { ...PROGRESS_EVENT, pageCount: 24, pageWeightPercent: 0 });
    // Read as frames are about to be drawn, over a little more than a cycle of the ring.
    const frames = await page.evaluate(async () => {
      const read = () => {
        const style = (selector: string, pseudo?: string) => getComputedStyle(document.querySelector(selector)!, pseudo);
        const chip = style(".page-chip.running");
        return {
          tick: Math.floor(performance.now() / 150),
          animations: document.getAnimations().filter((a) => a instanceof CSSAnimation).length,
          steps: [".page-chip.running", ".stage-dot", ".progress-fill"].map((s) => style(s).getPropertyValue("--mark-step").trim()),
          spread: chip.boxShadow.match(/(-?[\d.]+)px/g)?.[3] ?? "",
          opacity: style(".progress-panel.is-active .stage-dot").opacity,
          stripe: style(".progress-fill", "::after").transform,
        };
      };
      const seen = [];
      for (let i = 0; i < 10; i++) {
        await new Promise((resolve) => setTimeout(resolve, 130));
        seen.push(await new Promise<ReturnType<typeof read>>((resolve) => requestAnimationFrame(() => resolve(read()))));
      }
      return seen;
    });
    for (const frame of frames) {
      expect(frame.animations).toBe(0);
      // The clock's step may lag the page's clock by one tick when its timer is late.
      const matches = [frame.tick, frame.tick - 1].some((t) => frame.steps.join() === [t % 8, t % 8, t % 7].join());
      expect(matches, JSON.stringify(frame)).toBe(true);
      const ring = Number(frame.steps[0]);
      expect(frame.spread).toBe(`${ring}px`);
      expect(Number(frame.opacity)).toBeCloseTo(1 - (0.65 * Math.min(ring, 8 - ring)) / 4, 3);
    }
    expect(new Set(frames.map((f) => f.steps[0])).size).toBeGreaterThanOrEqual(5);
    expect(new Set(frames.map((f) => f.stripe)).size).toBeGreaterThanOrEqual(4);
    await page.close();
  });

  it("scrolls the page strip to the current page, and leaves a strip the user scrolled alone", async () => {
    const chapter = { ...chapterFixture(300), current_page: 250 };
    const page = await openApp(chromium(), { width: 960, height: 640 }, { ...fixtures(300), chapter, library: libraryFixture(1) });
    const chipInView = (index: number) =>
      page.evaluate((n) => {
        const strip = document.querySelector(".page-strip")!.getBoundingClientRect();
        const chip = document.querySelectorAll(".page-chip")[n].getBoundingClientRect();
        return chip.left >= strip.left && chip.right <= strip.right;
      }, index);
    await page.click('[data-action="view-library"]');
    await page.click('[data-action="toggle-library-group"]');
    await page.click('[data-action="open-chapter"]');
    await page.waitForSelector(".page-image");
    await settle(page);
    expect(await chipInView(250)).toBe(true);
    for (let i = 0; i < 12; i++) await page.keyboard.press("ArrowRight");
    await page.waitForFunction(() => document.querySelector(".page-chip.active")?.textContent === "263");
    await settle(page);
    expect(await chipInView(262)).toBe(true);

    await page.evaluate(() => {
      document.querySelector(".page-strip")!.scrollLeft = 0;
    });
    await settle(page);
    await emitProgress(page, "Reading text with OCR.");
    await settle(page);
    expect(await page.evaluate(() => document.querySelector(".page-strip")!.scrollLeft)).toBe(0);
    await page.close();
  });

  it("leaves a scroll made right after a redraw where it was made (a click scrolling its button into view)", async () => {
    const page = await openApp(chromium(), { width: 960, height: 640 }, fixtures(300));
    await openChapterByStart(page);
    await page.evaluate(() => (document.querySelector(".sidebar")!.scrollTop = 0));
    await settle(page);
    await page.evaluate((payload) => {
      window.__panelwrightEvent!("task-progress", payload);
      document.querySelector('[data-action="retry-page"]')!.scrollIntoView({ block: "nearest" });
    }, { ...PROGRESS_EVENT, message: "Reading text with OCR." });
    const scrolled = await page.evaluate(() => document.querySelector(".sidebar")!.scrollTop);
    expect(scrolled).toBeGreaterThan(0);
    await settle(page);
    await settle(page);
    expect(await page.evaluate(() => document.querySelector(".sidebar")!.scrollTop)).toBe(scrolled);
    await page.close();
  });

  it("keeps scroll positions across re-renders and view switches", async () => {
    const page = await openApp(chromium(), { width: 960, height: 640 }, fixtures(300));
    await openChapterByStart(page);
    await settle(page);

    await page.evaluate(() => {
      document.querySelector(".sidebar")!.scrollTop = 150;
      document.querySelector(".page-strip")!.scrollLeft = 900;
    });
    await settle(page);
    await emitProgress(page, "Gemini is translating. This step can take a while.");
    await settle(page);
    expect(await page.textContent(".progress-message")).toBe("Gemini is translating. This step can take a while.");
    expect(await page.evaluate(() => [document.querySelector(".sidebar")!.scrollTop, document.querySelector(".page-strip")!.scrollLeft])).toEqual([150, 900]);

    await page.click('[data-action="view-library"]');
    await page.click('[data-group="Series 0"]');
    await page.waitForSelector(".library-row");
    await page.evaluate(() => {
      document.querySelector(".library-list")!.scrollTop = 400;
    });
    await settle(page);
    await emitProgress(page, "Rendering translated text back into the page.");
    await settle(page);
    expect(await page.evaluate(() => document.querySelector(".library-list")!.scrollTop)).toBe(400);

    await page.click('[data-action="view-reader"]');
    await settle(page);
    expect(await page.evaluate(() => document.querySelector(".page-strip")!.scrollLeft)).toBe(900);
    await page.click('[data-action="view-library"]');
    await settle(page);
    expect(await page.evaluate(() => document.querySelector(".library-list")!.scrollTop)).toBe(400);
    await page.close();
  });
});
