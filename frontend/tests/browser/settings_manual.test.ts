// The settings view, the model manager and the manual in Chromium: the manual's one- and
// two-column layouts, its contents links and scroll memory, the nine images of the build, and
// screenshots in English and Thai (written to test-results/screenshots/ for a person to look at).

import { mkdir, readFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchChromium, openApp } from "./support/app_page.mjs";
import { SETTINGS_WITH_KEY } from "./support/fixtures.mjs";

const SHOTS = join(import.meta.dirname, "../../test-results/screenshots");
const DIST = join(import.meta.dirname, "../../dist");
const SIZE = { width: 1440, height: 900 };

let browser: Browser;

beforeAll(async () => {
  browser = await launchChromium();
  await mkdir(SHOTS, { recursive: true });
});

afterAll(async () => {
  await browser?.close();
});

async function open(viewport = SIZE): Promise<Page> {
  return openApp(browser, viewport, { settings: { ...SETTINGS_WITH_KEY, custom_builtin_models: ["my-model", 'a"<b>'] }, library: [] });
}

async function chooseLocale(page: Page, code: string): Promise<void> {
  await page.click('[data-action="view-settings"]');
  await page.selectOption("#settings-ui-locale", code);
}

function columnCount(page: Page, selector: string): Promise<number> {
  return page.$eval(selector, (element) => getComputedStyle(element).gridTemplateColumns.split(" ").length);
}

function panelTop(page: Page): Promise<number> {
  return page.$eval(".manual-panel", (panel) => panel.scrollTop);
}

describe("manual", () => {
  it.each([
    [1180, 1],
    [1181, 2],
  ])("at %i px shows the images and settings items in %i column(s)", async (width, columns) => {
    const page = await open({ width, height: 900 });
    await page.click('[data-action="view-manual"]');
    expect(await columnCount(page, ".manual-image-grid")).toBe(columns);
    expect(await columnCount(page, ".manual-settings-list")).toBe(columns);
    const lefts = await page.$$eval(".manual-image-step", (steps) => new Set(steps.map((s) => Math.round(s.getBoundingClientRect().left))).size);
    expect(lefts).toBe(columns);
    await page.close();
  });

  it("scrolls to a contents link's section and keeps the scroll across tab switches", async () => {
    const page = await open();
    await page.click('[data-action="view-manual"]');
    expect(await panelTop(page)).toBe(0);
    await page.click('.manual-toc a[href="#manual-usage"]');
    await page.waitForFunction(() => {
      const panel = document.querySelector(".manual-panel")!.getBoundingClientRect();
      const section = document.getElementById("manual-usage")!.getBoundingClientRect();
      return Math.abs(section.top - panel.top) < 2;
    });
    const top = await panelTop(page);
    expect(top).toBeGreaterThan(500);

    await page.click('[data-action="view-reader"]');
    await page.waitForSelector(".manual-panel", { state: "detached" });
    await page.click('[data-action="view-manual"]');
    await page.waitForFunction((expected) => document.querySelector(".manual-panel")?.scrollTop === expected, top);
    expect(await page.evaluate(() => (window as any).__stubCalls.map((call: { cmd: string }) => call.cmd))).toEqual([
      "get_settings",
      "list_chapters",
    ]);
    await page.close();
  });

  it("loads every screenshot at 1920x1080 from the build", async () => {
    const page = await open();
    await page.click('[data-action="view-manual"]');
    const images = page.locator(".manual-image");
    for (let i = 0; i < 9; i++) await images.nth(i).scrollIntoViewIfNeeded();
    await page.waitForFunction(() => [...document.querySelectorAll<HTMLImageElement>(".manual-image")].every((img) => img.complete));
    const sizes = await images.evaluateAll((all) => all.map((img) => [(img as HTMLImageElement).naturalWidth, (img as HTMLImageElement).naturalHeight]));
    expect(sizes).toEqual(Array(9).fill([1920, 1080]));
    await page.close();
  });
});

describe("build output", () => {
  it("holds the nine manual images as 1920x1080 PNG files", async () => {
    for (let n = 1; n <= 9; n++) {
      const png = await readFile(join(DIST, `manual/get-api-key/${n}.png`));
      expect(png.subarray(1, 4).toString("latin1")).toBe("PNG");
      expect(png.subarray(12, 16).toString("latin1")).toBe("IHDR");
      expect([png.readUInt32BE(16), png.readUInt32BE(20)]).toEqual([1920, 1080]);
    }
  });
});

describe("screenshots", () => {
  it.each(["en", "th"])("settings view, model manager and manual in %s", async (locale) => {
    const page = await open();
    await chooseLocale(page, locale);
    await page.waitForSelector("#settings-api-key");
    expect(await page.$eval("#settings-api-key", (input) => (input as HTMLInputElement).type)).toBe("password");
    await page.screenshot({ path: join(SHOTS, `settings-${locale}.png`) });
    await page.$eval(".settings-panel", (panel) => panel.scrollTo(0, panel.scrollHeight));
    await page.screenshot({ path: join(SHOTS, `settings-rendering-${locale}.png`) });

    await page.click('[data-action="open-model-manager"][data-target="builtin"]');
    await page.waitForSelector('[data-modal="model-manager"]');
    expect(await page.locator('[data-modal="model-manager"] .model-name').allTextContents()).toEqual([
      "gemini-3.1-flash-lite",
      "my-model",
      'a"<b>',
    ]);
    await page.screenshot({ path: join(SHOTS, `model-manager-${locale}.png`) });
    await page.click('.modal [data-action="close-model-manager"]');

    await page.click('[data-action="view-manual"]');
    await page.waitForFunction(() => {
      const first = document.querySelector<HTMLImageElement>(".manual-image");
      return first !== null && first.complete && first.naturalWidth > 0;
    });
    await page.screenshot({ path: join(SHOTS, `manual-${locale}.png`) });
    await page.close();
  });
});
