// The library's open groups draw their rows only near the visible part of the list: the rows
// further away hold their exact place, and come in as the list scrolls, keeps its place across a
// view switch, or takes the keyboard.

import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openApp } from "./support/app_page.mjs";
import { chromiumForSuite, settle } from "./support/suite.mjs";
import { SETTINGS_WITH_KEY, libraryFixture } from "./support/fixtures.mjs";

const chromium = chromiumForSuite();

/** 30 groups of 10 chapters, every group opened by a click on its head where it lies. */
async function openedLibrary(): Promise<Page> {
  const library = libraryFixture(300).map((row, i) => ({ ...row, manga_title: `Series ${Math.floor(i / 10)}` }));
  const page = await openApp(chromium(), { width: 1280, height: 800 }, { settings: SETTINGS_WITH_KEY, library });
  await page.click('[data-action="view-library"]');
  await page.evaluate(() => {
    for (const head of document.querySelectorAll<HTMLElement>('[data-action="toggle-library-group"]')) head.click();
  });
  await settle(page);
  return page;
}

/** Where the list is scrolled, its whole height, and for each group whether its rows are drawn and seen. */
function listState(page: Page) {
  return page.evaluate(() => {
    const list = document.querySelector(".library-list")!;
    const view = list.getBoundingClientRect();
    const groups = [...list.querySelectorAll(".library-rows")].map((rows) => {
      const box = rows.getBoundingClientRect();
      return { drawn: !rows.classList.contains("pending"), seen: box.bottom > view.top && box.top < view.bottom };
    });
    return { top: list.scrollTop, height: list.scrollHeight, groups };
  });
}

async function scrollListTo(page: Page, top: number): Promise<void> {
  await page.evaluate((offset) => {
    document.querySelector(".library-list")!.scrollTop = offset;
  }, top);
  await settle(page);
}

describe("library rows near the visible part", () => {
  it("draws the rows in sight, and the others as the list scrolls, in the place they held", async () => {
    const page = await openedLibrary();
    const opened = await listState(page);
    expect(opened.groups).toHaveLength(30);
    expect(opened.groups.filter((group) => group.seen).every((group) => group.drawn)).toBe(true);
    expect(opened.groups.at(-1)!.drawn).toBe(false);

    for (let top = 0; top < opened.height; top += 600) await scrollListTo(page, top);
    const scrolled = await listState(page);
    expect(scrolled.groups.every((group) => group.drawn)).toBe(true);
    expect(scrolled.height).toBe(opened.height);
    await page.close();
  });

  it("draws the rows where the list is put back after a view switch", async () => {
    const page = await openedLibrary();
    await scrollListTo(page, 12000);
    await page.click('[data-action="view-reader"]');
    await page.click('[data-action="view-library"]');
    await settle(page);
    const back = await listState(page);
    expect(back.top).toBe(12000);
    expect(back.groups.filter((group) => group.seen).length).toBeGreaterThan(0);
    expect(back.groups.filter((group) => group.seen).every((group) => group.drawn)).toBe(true);
    await page.close();
  });

  it("keeps the focus on a head it opens and tabs into the rows, and on to the next group", async () => {
    const page = await openedLibrary();
    await page.focus('[data-group="Series 1"]');
    await page.keyboard.press("Enter");
    await page.keyboard.press("Enter");
    expect(await page.evaluate(() => document.activeElement?.getAttribute("data-group"))).toBe("Series 1");
    await page.keyboard.press("Tab");
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe("Open");
    for (let i = 0; i < 20; i++) await page.keyboard.press("Tab");
    const onNextHead = () => {
      const heads = [...document.querySelectorAll(".library-group-head")];
      return document.activeElement === heads[heads.indexOf(document.querySelector('[data-group="Series 1"]')!) + 1];
    };
    expect(await page.evaluate(onNextHead)).toBe(true);
    await page.keyboard.press("Tab");
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe("Open");
    await page.close();
  });
});
