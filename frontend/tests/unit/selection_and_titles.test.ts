import { describe, expect, it } from "vitest";
import { blocksInSelection, overlayPoint, selectionRect } from "../../src/vision/selection_geometry";
import { guessImportTitles, titleMatchKey, matchLibraryTitle } from "../../src/library/import_titles";
import {
  groupNameOf,
  isDuplicateImport,
  libraryChapterTitles,
  libraryGroups,
  libraryMangaTitles,
} from "../../src/library/library_titles";
import { baseName } from "../../src/library/upload_dialog";
import type { ChapterListItem, OcrOverlayResult } from "../../src/core/records";

describe("overlayPoint", () => {
  const shown = { left: 100, top: 50, width: 600, height: 900 };
  const overlay = { width: 1200, height: 1800 };
  it.each([
    ["inside", 250, 500, { x: 300, y: 900 }],
    ["left of the edge", 40, 500, { x: 0, y: 900 }],
    ["beyond the right edge", 900, 500, { x: 1200, y: 900 }],
    ["above and below", 250, -10, { x: 300, y: 0 }],
    ["below", 250, 2000, { x: 300, y: 1800 }],
    ["unrounded", 100.5, 50, { x: 1, y: 0 }],
  ])("%s", (_, clientX, clientY, expected) => {
    expect(overlayPoint({ clientX, clientY }, shown, overlay)).toEqual(expected);
  });

  it("gives nothing without an overlay or with an unsized element", () => {
    expect(overlayPoint({ clientX: 1, clientY: 1 }, shown, null)).toBeNull();
    expect(overlayPoint({ clientX: 1, clientY: 1 }, { ...shown, width: 0 }, overlay)).toBeNull();
    expect(overlayPoint({ clientX: 1, clientY: 1 }, { ...shown, height: -3 }, overlay)).toBeNull();
  });
});

describe("selectionRect", () => {
  it.each([
    ["up and left", { x: 500, y: 400 }, { x: 300, y: 450 }, { x: 300, y: 400, w: 200, h: 50 }],
    ["down and right", { x: 300, y: 400 }, { x: 500, y: 450 }, { x: 300, y: 400, w: 200, h: 50 }],
    ["up", { x: 10, y: 90 }, { x: 40, y: 20 }, { x: 10, y: 20, w: 30, h: 70 }],
    ["no movement", { x: 7.5, y: 9 }, { x: 7.5, y: 9 }, { x: 7.5, y: 9, w: 1, h: 1 }],
    ["a flat drag", { x: 0, y: 5 }, { x: 80, y: 5.25 }, { x: 0, y: 5, w: 80, h: 1 }],
  ])("%s", (_, a, b, expected) => {
    expect(selectionRect(a, b)).toEqual(expected);
  });
});

describe("blocksInSelection", () => {
  const overlay: OcrOverlayResult = {
    width: 1000,
    height: 1000,
    blocks: [
      { id: "b001", text: "A", bbox: { x: 100, y: 100, w: 50, h: 40 } }, // centre 125, 120
      { id: "b002", text: "B", bbox: { x: 400, y: 100, w: 100, h: 40 } }, // centre 450, 120
      { id: "b003", text: "C", bbox: { x: 0, y: 0, w: 10, h: 10 } }, // centre 5, 5
    ],
  };
  it.each([
    ["the centre inside", { x: 120, y: 110, w: 10, h: 20 }, ["b001"]],
    ["most of the box but not its centre", { x: 126, y: 90, w: 174, h: 60 }, []],
    ["the centre on the left edge", { x: 125, y: 110, w: 5, h: 20 }, ["b001"]],
    ["the centre on the right and bottom edges", { x: 115, y: 100, w: 10, h: 20 }, ["b001"]],
    ["several, in overlay order", { x: 0, y: 0, w: 1000, h: 1000 }, ["b001", "b002", "b003"]],
    ["a 1 by 1 click on a centre", { x: 449.5, y: 119.5, w: 1, h: 1 }, ["b002"]],
  ])("%s", (_, rect, ids) => {
    expect(blocksInSelection(overlay, rect)).toEqual(ids);
  });

  it("is empty without an overlay", () => {
    expect(blocksInSelection(null, { x: 0, y: 0, w: 1000, h: 1000 })).toEqual([]);
  });
});

function row(manga_title: string | null | undefined, title: string, updated_at = "2026-12-01", extra: Partial<ChapterListItem> = {}): ChapterListItem {
  return {
    chapter_id: `${manga_title ?? "none"}-${title}-${updated_at}`,
    title,
    manga_title,
    source_url: "uploaded",
    page_count: 10,
    rendered_count: 4,
    status: "processing",
    updated_at,
    ...extra,
  };
}

describe("library groups", () => {
  it.each([
    [" Copper Wren ", "Ch 1", "Copper Wren"],
    ["", "Ch 3", "Ch 3"],
    [null, " Ch 4 ", "Ch 4"],
    ["   ", "Ch 5", "Unknown Manga"],
    ["", "", "Unknown Manga"],
    [undefined, "  ", "Unknown Manga"],
  ])("the group of manga %j, title %j is %j", (manga, title, name) => {
    expect(groupNameOf({ manga_title: manga, title })).toBe(name);
  });

  it("merges equal names, sorts rows and groups newest first and sums the counts", () => {
    const rows = [
      row(" Copper Wren ", "Chapter 1", "2026-12-03", { rendered_count: 10 }),
      row("Lantern Harbor", "Chapter 9", "2026-12-01"),
      row("Copper Wren", "Chapter 2", "2026-12-05"),
      row("Lantern Harbor", "Chapter 10", "2026-12-09"),
      row("Glass Orchard", "Chapter 1", "2026-12-05"),
    ];
    const groups = libraryGroups(rows);
    expect(groups.map((g) => [g.title, g.latestUpdate])).toEqual([
      ["Lantern Harbor", "2026-12-09"],
      ["Copper Wren", "2026-12-05"],
      ["Glass Orchard", "2026-12-05"], // equal latest: first-met order holds
    ]);
    expect(groups[1].chapters.map((c) => c.title)).toEqual(["Chapter 2", "Chapter 1"]);
    expect([groups[1].renderedCount, groups[1].pageCount]).toEqual([14, 20]);
  });

  it("lists distinct manga titles and a manga's chapter titles in locale order", () => {
    const rows = [row(" Zebra Tide ", "Ch 2"), row("", "Alpha One"), row("zebra tide", "x"), row("Zebra Tide", "Ch 10"), row("Zebra Tide", "Ch 10"), row("Zebra Tide", "")];
    expect(libraryMangaTitles(rows)).toEqual(["Alpha One", "zebra tide", "Zebra Tide"]);
    expect(libraryChapterTitles(rows, " Zebra Tide ")).toEqual(["Ch 10", "Ch 10", "Ch 2"]);
    expect(libraryChapterTitles(rows, "  ")).toEqual([]);
  });
});

describe("titleMatchKey", () => {
  it.each([
    ["Lantern Harbor (English Scans)", "lantern harbor"],
    ["Lantern Harbor", "lantern harbor"],
    ["Kings’ Road & Sea's Edge", "kings road and seas edge"],
    ["MANGA Chapter chapters scan", ""],
    ["Déjà-Vu 2", "d j vu 2"],
  ])("%j -> %j", (title, key) => {
    expect(titleMatchKey(title)).toBe(key);
  });

  it.each([
    ["Lantern Harbor", ["Copper Wren", "Lantern Harbor (English Scans)"], "Lantern Harbor (English Scans)"],
    ["Copper Wren", ["Copper Wren Saga"], "Copper Wren Saga"],
    ["Copper Wren Saga Extra", ["Copper Wren Saga", "Copper Wren Saga Extra!"], "Copper Wren Saga Extra!"],
    ["Manga", ["Manga Scans"], null],
    ["Glass", ["Manga"], null],
  ])("matches %j in %j to %j", (guess, titles, expected) => {
    expect(matchLibraryTitle(guess, titles)).toBe(expected);
  });
});

describe("guessImportTitles", () => {
  it.each([
    ["https://example.com/read/12345-lantern-harbor-chapter-44.html", "Lantern Harbor", "Chapter 44"],
    ["https://example.com/glass_orchard_ep_7b", "Glass Orchard", "Chapter 7b"],
    ["https://example.com/series/chapter-5", "", "Chapter 5"],
    ["https://example.com/", "", "Chapter 1"],
    ["https://example.com", "", "Chapter 1"],
    ["https://example.com/copper%20wren%20CH%2012.5.html/?page=2#top", "Copper Wren", "Chapter 12.5"],
    ["https://example.com/copper-wren-ch-12.5", "Copper Wren", "Chapter 12"], // ".5" reads as an extension,
    ["https://example.com/bad%E0%A4%A-name-chapter-3", "Bad%e0%a4%a Name", "Chapter 3"],
    ["https://example.com/the-epic-hero-episode--9", "The Epic Hero", "Chapter 9"],
    ["https://example.com/march-of-ants", "March Of Ants", "Chapter 1"],
    ["not/a url/sky-ch-2.PNG", "Sky", "Chapter 2"],
    ["", "", "Chapter 1"],
  ])("%j -> %j, %j", (url, manga, chapter) => {
    expect(guessImportTitles(url, [])).toEqual({ mangaTitle: manga, chapterTitle: chapter, matched: false });
  });

  it("takes the matching library title", () => {
    expect(guessImportTitles("https://example.com/lantern-harbor-chapter-44", ["Lantern Harbor (English Scans)"])).toEqual({
      mangaTitle: "Lantern Harbor (English Scans)",
      chapterTitle: "Chapter 44",
      matched: true,
    });
  });
});

describe("isDuplicateImport", () => {
  const rows = [row("Lantern Harbor", "Chapter 3")];
  it.each([
    ["Lantern Harbor", " chapter 3 ", true],
    [" Lantern Harbor ", "CHAPTER 3", true],
    ["lantern harbor", "Chapter 3", false],
    ["Lantern Harbor", "Chapter 4", false],
    ["Lantern Harbor", "  ", false],
  ])("%j / %j -> %s", (manga, chapter, expected) => {
    expect(isDuplicateImport(rows, manga, chapter)).toBe(expected);
  });
});

describe("baseName", () => {
  it.each([
    ["/home/ana/scans/page 01.png", "page 01.png"],
    ["C:\\scans\\p2.jpg", "p2.jpg"],
    ["plain.webp", "plain.webp"],
  ])("%j -> %j", (path, name) => expect(baseName(path)).toBe(name));
});
