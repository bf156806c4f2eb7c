// One Chromium per test file, launched before its tests and closed after them; screenshots go
// to test-results/screenshots/.

import { mkdir } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll } from "vitest";
import { launchChromium } from "./app_page.mjs";

export const SHOTS = join(import.meta.dirname, "../../../test-results/screenshots");

/** @returns {() => import("playwright-core").Browser} the browser of this file */
export function chromiumForSuite() {
  /** @type {import("playwright-core").Browser | undefined} */
  let browser;
  beforeAll(async () => {
    browser = await launchChromium();
    await mkdir(SHOTS, { recursive: true });
  });
  afterAll(async () => {
    await browser?.close();
  });
  return () => {
    if (!browser) throw new Error("Chromium not started");
    return browser;
  };
}

/** Waits two frames and a task, so renders, fit height and scroll restoring have run. */
/** @param {import("playwright-core").Page} page */
export async function settle(page) {
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 0)))));
}
