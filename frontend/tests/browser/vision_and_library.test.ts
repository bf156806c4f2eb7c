// A real pointer drag over the vision overlay at both fit modes, and screenshots of the
// library, the two import dialogs and a selection (test-results/screenshots/).

import { join } from "node:path";
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openApp, type StubFixtures } from "./support/app_page.mjs";
import { SHOTS, chromiumForSuite, settle } from "./support/suite.mjs";
import { SETTINGS_WITH_KEY, chapterFixture, libraryFixture, ocrOverlay, pageImage } from "./support/fixtures.mjs";

const chromium = chromiumForSuite();

function fixtures(): StubFixtures {
  const library = libraryFixture(90);
  library.push({ ...library[0], chapter_id: "lantern-3", manga_title: "Lantern Harbor", title: "Chapter 3", updated_at: "2026-12-29T00:00:00Z" });
  return {
    settings: SETTINGS_WITH_KEY,
    library,
    chapter: chapterFixture(6),
    pageImages: [pageImage(1)],
    ocrOverlay: ocrOverlay(40),
    uploadFiles: ["/home/reader/scans/lantern-harbor/page_001.png", "/home/reader/scans/lantern-harbor/page_002.jpg"],
  };
}


/** Opens the stubbed chapter from the library (no job runs) and waits for its image. */
async function openFromLibrary(page: Page): Promise<void> {
  await page.click('[data-action="view-library"]');
  await page.click('[data-group="Series 0"]');
  await page.click('[data-action="open-chapter"]');
  await page.waitForSelector(".page-image");
  await page.waitForFunction(() => (document.querySelector(".page-image") as HTMLImageElement | null)?.complete);
}

/** Screen position of an image point: the overlay's viewBox is the image, stretched over the frame. */
async function screenPoint(page: Page, x: number, y: number) {
  const rect = await page.locator(".vision-overlay").boundingBox();
  if (!rect) throw new Error("no overlay");
  return { x: rect.x + (x / 1000) * rect.width, y: rect.y + (y / 1500) * rect.height };
}

async function dragImage(page: Page, from: [number, number], to: [number, number]): Promise<void> {
  const a = await screenPoint(page, ...from);
  const b = await screenPoint(page, ...to);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(b.x, b.y, { steps: 8 });
  await page.mouse.up();
}

function selectedIds(page: Page): Promise<string[]> {
  return page.evaluate(() => [...document.querySelectorAll(".vision-bbox.selected")].map((r) => r.getAttribute("data-id")!));
}

describe("vision overlay", () => {
  it.each(["height", "width"])("a drag selects the boxes whose centres it covers at fit %s", async (fit) => {
    const page = await openApp(chromium(), { width: 1280, height: 800 }, fixtures());
    await openFromLibrary(page);
    await page.click(`[data-action="fit-${fit}"]`);
    await page.click('[data-action="vision-fix"]');
    await page.waitForSelector(".vision-overlay");
    await settle(page);
    const frame = await page.locator(".page-frame").boundingBox();
    expect(await page.locator(".vision-overlay").boundingBox()).toEqual(frame);

    // Row 0 centres at y 25, x 40, 88, 136, 184, ...; row 1 at y 120. x 70..150 covers b002, b003 and b022, b023.
    await dragImage(page, [150, 130], [70, 15]);
    expect(await selectedIds(page)).toEqual(["b002", "b003", "b022", "b023"]);
    expect(await page.textContent(".vision-count")).toBe("4 blocks selected");
    expect(await page.textContent(".progress-message")).toBe("Vision Fix selected 4 blocks. Press Apply.");
    await page.screenshot({ path: join(SHOTS, `vision-selection-fit-${fit}.png`) });

    await page.click('[data-action="apply-vision-fix"]');
    const call = await page.evaluate(() => (window as any).__stubCalls.find((c: any) => c.cmd === "vision_fix_page"));
    expect(call.args.selectedIds).toEqual(["b002", "b003", "b022", "b023"]);
    const { x, y, w, h } = call.args.selectionBbox;
    for (const [got, want] of [[x, 70], [y, 15], [w, 80], [h, 115]]) expect(Math.abs(got - want)).toBeLessThan(3);
    await page.close();
  });

  it("a drag beyond the image clamps to its edges", async () => {
    const page = await openApp(chromium(), { width: 1280, height: 800 }, fixtures());
    await openFromLibrary(page);
    await page.click('[data-action="vision-fix"]');
    await page.waitForSelector(".vision-overlay");
    const start = await screenPoint(page, 900, 20);
    const rect = (await page.locator(".vision-overlay").boundingBox())!;
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    await page.mouse.move(rect.x + rect.width + 60, rect.y - 40, { steps: 4 });
    await page.mouse.up();
    const selection = await page.evaluate(() => {
      const r = document.querySelector(".vision-selection")!;
      return ["x", "y", "width", "height"].map((name) => Number(r.getAttribute(name)));
    });
    expect(selection[0]).toBeCloseTo(900, -1);
    expect(selection[1]).toBe(0);
    expect(selection[0] + selection[2]).toBe(1000);
    await page.close();
  });
});

describe("library and import dialogs", () => {
  it("draws the library, the upload dialog and the web-import dialog", async () => {
    const page = await openApp(chromium(), { width: 1280, height: 800 }, fixtures());
    await page.click('[data-action="view-library"]');
    await page.click('[data-group="Lantern Harbor"]');
    await page.click('[data-group="Series 0"]');
    await page.click('.library-row [data-action="delete-chapter"]');
    await settle(page);
    expect(await page.textContent(".library-group-head")).toContain("Lantern Harbor");
    await page.screenshot({ path: join(SHOTS, "library-1280x800.png") });

    await page.click('[data-action="open-upload-modal"]');
    await page.selectOption("#upload-manga-select", "Series 1");
    await page.click('[data-action="choose-upload-files"]');
    await page.waitForSelector(".file-list li");
    expect(await page.inputValue("#upload-chapter-title")).toBe("Chapter 1");
    await page.screenshot({ path: join(SHOTS, "upload-dialog-1280x800.png") });
    await page.click('.modal [data-action="close-upload-modal"]');

    await page.click('[data-action="view-reader"]');
    await page.fill("#url-input", "https://example.com/read/lantern-harbor-chapter-3.html");
    await page.click('[data-action="start"]');
    await page.waitForSelector(".dialog-error:not([hidden])");
    expect(await page.isDisabled('[data-action="confirm-web-import"]')).toBe(true);
    await page.screenshot({ path: join(SHOTS, "web-import-duplicate-1280x800.png") });
    await page.fill("#web-import-chapter-title", "Chapter 4");
    expect(await page.isDisabled('[data-action="confirm-web-import"]')).toBe(false);
    expect(await page.isHidden(".dialog-error")).toBe(true);
    await page.screenshot({ path: join(SHOTS, "web-import-1280x800.png") });
    await page.close();
  });
});
