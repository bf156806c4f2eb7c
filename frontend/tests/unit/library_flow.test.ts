import { beforeEach, describe, expect, it } from "vitest";
import { click, clickAction, flush } from "./support/fake_bridge";
import { useStartedApp } from "./support/started_app";
import { chapterOf, imageOf } from "./support/records";
import type { ChapterListItem } from "../../src/core/records";
import { jobStarted } from "../../src/core/job_run";

function item(chapter_id: string, manga_title: string, title: string, updated_at: string): ChapterListItem {
  return { chapter_id, manga_title, title, source_url: "uploaded", page_count: 12, rendered_count: 3, status: "processing", updated_at };
}

const LIBRARY = [
  item("lh-3", "Lantern Harbor", "Chapter 3", "2026-12-10"),
  item("cw-1", "Copper Wren", "Chapter 1", "2026-12-12"),
  item("lh-1", "Lantern Harbor", "Chapter 1", "2026-12-02"),
];

let library: ChapterListItem[] = [];

beforeEach(() => {
  library = [...LIBRARY];
});

const { bridge, app } = useStartedApp(() => library);

function texts(selector: string): string[] {
  return [...document.querySelectorAll(selector)].map((element) => element.textContent!.replace(/\s+/g, " ").trim());
}

function setField(selector: string, value: string, event: "input" | "change"): void {
  const element = document.querySelector<HTMLInputElement | HTMLSelectElement>(selector)!;
  element.value = value;
  element.dispatchEvent(new Event(event));
}

describe("library view", () => {
  it("shows collapsed groups newest first and keeps expanded ones across a refresh", async () => {
    await clickAction("view-library");
    expect(texts(".library-group-head")).toEqual([
      "› Copper Wren 1 chapter 3/12 pages rendered",
      "› Lantern Harbor 2 chapters 6/24 pages rendered",
    ]);
    expect(document.querySelector(".library-row")).toBeNull();
    await clickAction("toggle-library-group"); // the first header: Copper Wren
    click('[data-group="Lantern Harbor"]');
    await flush();
    library = [...LIBRARY, item("lh-9", "Lantern Harbor", "Chapter 9", "2026-12-01")];
    await clickAction("refresh-library");
    expect(document.querySelector('[data-group="Lantern Harbor"]')!.getAttribute("aria-expanded")).toBe("true");
    expect(texts(".library-row strong")).toEqual(["Chapter 1", "Chapter 3", "Chapter 1", "Chapter 9"]);
    expect(texts(".library-row-text span")[1]).toBe("3/12 rendered · unfinished");
  });

  it("redraws drawn rows whose records changed under an unchanged head, and keeps them otherwise", async () => {
    app.setState({ view: "library", expandedLibraryGroups: { "Lantern Harbor": true } });
    await clickAction("refresh-library");
    const rows = document.querySelector(".library-rows")!;
    library = LIBRARY.map((row) => ({ ...row }));
    await clickAction("refresh-library");
    expect(document.querySelector(".library-rows")).toBe(rows);
    library = LIBRARY.map((row) => (row.chapter_id === "lh-1" ? { ...row, status: "rendered" } : row));
    await clickAction("refresh-library");
    expect(texts(".library-row-text span")).toEqual(["3/12 rendered · unfinished", "3/12 rendered · rendered"]);
  });

  it("shows a stored processing status only for the chapter a job runs on", async () => {
    app.setState({ isRunning: true, job: jobStarted("lh-3", [0]), view: "library", expandedLibraryGroups: { "Lantern Harbor": true } });
    await clickAction("refresh-library");
    expect(texts(".library-row-text span")).toEqual(["3/12 rendered · processing", "3/12 rendered · unfinished"]);
  });

  it("a redraw keeps the unchanged view's elements, and a toggle changes its own group in place", async () => {
    await clickAction("view-library");
    const list = document.querySelector(".library-list")!;
    const [copper, lantern] = document.querySelectorAll(".library-group");
    app.setState({ status: "Processing page 3 / 9" });
    expect(document.querySelector(".progress-message")!.textContent).toBe("Processing page 3 / 9");
    expect(document.querySelector(".library-list")).toBe(list);
    const head = document.querySelector<HTMLElement>('[data-group="Lantern Harbor"]')!;
    head.focus();
    click('[data-group="Lantern Harbor"]');
    await flush();
    expect([...document.querySelectorAll(".library-group")]).toEqual([copper, lantern]);
    expect(document.activeElement).toBe(head);
    expect(texts(".library-row strong")).toEqual(["Chapter 3", "Chapter 1"]);
    app.setState({ status: "Ready" });
    expect(texts(".library-row strong")).toEqual(["Chapter 3", "Chapter 1"]);
    // The toggled list is what a redraw draws: the redraw keeps its elements.
    expect(document.querySelector(".library-group")).toBe(copper);
    expect(lantern.isConnected).toBe(true);
    app.setState({ library: LIBRARY.slice(0, 2) });
    expect(texts(".library-row strong")).toEqual(["Chapter 3"]);
  });

  it("a group opened or closed in place is drawn as a fresh drawing draws it", async () => {
    await clickAction("view-library");
    const markup = () => document.querySelector(".library-list")!.innerHTML.replace(/>\s+</g, "><").trim();
    for (const _ of [1, 2]) {
      click('[data-group="Lantern Harbor"]');
      await flush();
      const toggled = markup();
      app.setState({ view: "reader" });
      app.setState({ view: "library" });
      expect(markup()).toBe(toggled);
    }
  });

  it("groups opened and closed across the list's blocks are drawn as a drawing from scratch draws them", async () => {
    const series = Array.from({ length: 40 }, (_, i) => `Series ${String(i).padStart(2, "0")}`);
    library = series.map((title, i) => item(`c-${i}`, title, "Chapter 1", `2026-11-${String((i % 28) + 1).padStart(2, "0")}`));
    await clickAction("view-library");
    const markup = () => document.querySelector(".library-list")!.innerHTML.replace(/>\s+</g, "><").trim();
    for (const title of ["Series 20", "Series 03", "Series 20", "Series 35", "Series 03"]) {
      click(`[data-group="${title}"]`);
      await flush();
      const toggled = markup();
      app.setState({ view: "reader" });
      app.setState({ view: "library" });
      expect(markup()).toBe(toggled);
    }
    library = library.map((row) => (row.manga_title === "Series 35" ? { ...row, title: "Chapter 2" } : { ...row }));
    await clickAction("refresh-library");
    expect(texts(".library-group.expanded .library-group-head strong")).toEqual(["Series 35"]);
    expect(texts(".library-row strong")).toEqual(["Chapter 2"]);
  });

  it("opens a chapter at its current page with the rendered image preferred", async () => {
    const chapter = { ...chapterOf(["rendered", "rendered", "pending"], "lh-3", "Chapter 3"), current_page: 2 };
    bridge.auto.set("load_chapter", () => chapter);
    app.setState({ view: "library", expandedLibraryGroups: { "Lantern Harbor": true }, url: "typed" });
    click('[data-action="open-chapter"][data-id="lh-3"]');
    await flush();
    expect(bridge.callsOf("get_page_image")[0].args).toEqual({ chapterId: "lh-3", pageIndex: 2, preferTranslated: true });
    expect(app.state.view).toBe("reader");
    expect(app.state.url).toBe("");
    expect(app.state.status).toBe("Opened \u2068Chapter 3\u2069");
    expect(app.state.selectedPage).toBe(2);
  });

  it("isolates a title in the messages it appears in, so its override cannot reverse what follows", async () => {
    const title = "\u202Eevil";
    bridge.auto.set("load_chapter", () => chapterOf(["rendered"], "lh-3", title));
    library = [{ ...LIBRARY[0], manga_title: title }];
    app.setState({ view: "library", expandedLibraryGroups: { [title]: true } });
    await clickAction("refresh-library");
    click('[data-action="delete-chapter"][data-id="lh-3"]');
    await flush();
    expect(document.querySelector(".progress-message")!.textContent).toBe("Press Confirm delete to remove \u2068\u202Eevil\u2069.");
    click('[data-action="open-chapter"][data-id="lh-3"]');
    await flush();
    expect(app.state.status).toBe("Opened \u2068\u202Eevil\u2069");
  });

  it("opening a chapter whose image cannot be read shows no image of the chapter before", async () => {
    const chapter = { ...chapterOf(["rendered"], "lh-3", "Chapter 3"), current_page: 0 };
    bridge.auto.set("load_chapter", () => chapter);
    app.setState({ view: "library", expandedLibraryGroups: { "Lantern Harbor": true }, ...openOf("cw-1"), selectedPage: 4 });
    bridge.auto.delete("get_page_image");
    click('[data-action="open-chapter"][data-id="lh-3"]');
    (await bridge.pending("get_page_image")).reject("Could not read page image");
    await flush();
    expect(app.state.currentChapter?.chapter_id).toBe("lh-3");
    expect(app.state.currentImage).toBeNull();
    expect(document.querySelector(".page-image")).toBeNull();
    expect(document.querySelector(".page-status .pill")!.textContent).toBe("Page 1 / 1");
  });

  it("deletes in two steps; another row moves the mark; a job blocks it", async () => {
    app.setState({ view: "library", expandedLibraryGroups: { "Lantern Harbor": true }, ...openOf("lh-1") });
    click('[data-action="delete-chapter"][data-id="lh-3"]');
    await flush();
    expect(app.state.status).toBe("Press Confirm delete to remove \u2068Lantern Harbor\u2069.");
    expect(texts('[data-action="delete-chapter"]')).toEqual(["Confirm delete", "Delete"]);
    click('[data-action="delete-chapter"][data-id="lh-1"]');
    await flush();
    expect(app.state.pendingDeleteChapterId).toBe("lh-1");
    expect(texts('[data-action="delete-chapter"]')).toEqual(["Delete", "Confirm delete"]);
    await clickAction("view-reader");
    await clickAction("view-library");
    expect(app.state.pendingDeleteChapterId).toBe("lh-1");

    app.setState({ isRunning: true });
    click('[data-action="delete-chapter"][data-id="lh-1"]');
    await flush();
    expect(app.state.status).toBe("Stop the current task before deleting a chapter.");
    expect(bridge.callsOf("delete_chapter")).toHaveLength(0);

    app.setState({ isRunning: false });
    click('[data-action="delete-chapter"][data-id="lh-1"]');
    await flush();
    const call = await bridge.pending("delete_chapter");
    expect(call.args).toEqual({ chapterId: "lh-1" });
    expect(app.state.status).toBe("Deleting lh-1...");
    library = LIBRARY.filter((row) => row.chapter_id !== "lh-1");
    call.resolve(null);
    await flush();
    expect(app.state.status).toBe("Deleted lh-1.");
    expect(app.state.currentChapter).toBeNull();
    expect(app.state.currentImage).toBeNull();
    expect(app.state.log[0]).toMatch(/Deleted lh-1\.$/);
    expect(texts(".library-row strong")).toEqual(["Chapter 3"]);
  });

  it("closes the open chapter it deletes, so Start has nothing to fetch again", async () => {
    const source = "https://example.com/lantern-harbor-chapter-3.html";
    bridge.auto.set("load_chapter", () => ({ ...chapterOf(["rendered"], "lh-3", "Chapter 3"), source_url: source }));
    bridge.auto.set("delete_chapter", () => null);
    app.setState({ view: "library", expandedLibraryGroups: { "Lantern Harbor": true } });
    click('[data-action="open-chapter"][data-id="lh-3"]');
    await flush();
    expect(app.state.url).toBe(source);
    await clickAction("view-library");
    click('[data-action="delete-chapter"][data-id="lh-3"]');
    await flush();
    click('[data-action="delete-chapter"][data-id="lh-3"]');
    await flush();
    expect(app.state).toMatchObject({ currentChapter: null, currentImage: null, url: "" });
    await clickAction("view-reader");
    await clickAction("start");
    expect(app.state.status).toBe("Enter a URL or open/upload a chapter first.");
    expect(app.state.webImport.open).toBe(false);
    expect(bridge.commands().filter((cmd) => ["download_chapter", "process_page"].includes(cmd))).toEqual([]);
  });

  it("a rejected delete clears the mark and keeps the row", async () => {
    app.setState({ view: "library", expandedLibraryGroups: { "Copper Wren": true }, pendingDeleteChapterId: "cw-1" });
    click('[data-action="delete-chapter"][data-id="cw-1"]');
    (await bridge.pending("delete_chapter")).reject("Chapter folder is busy");
    await flush();
    expect(app.state.pendingDeleteChapterId).toBeNull();
    expect(app.state.status).toBe("Chapter folder is busy");
    expect(texts(".library-row strong")).toEqual(["Chapter 1"]);
  });
});

function openOf(id: string) {
  return { currentChapter: chapterOf(["rendered"], id), currentImage: imageOf(id, 0), selectedPage: 0 };
}

describe("upload dialog", () => {
  async function openDialog(): Promise<void> {
    await clickAction("open-upload-modal");
    expect(app.state.upload.open).toBe(true);
  }

  it("fills the chapter from a chosen manga and lists files by base name", async () => {
    await openDialog();
    expect(app.state.status).toBe("Choose manga image files.");
    expect((document.querySelector("#upload-chapter-title") as HTMLInputElement).value).toBe("Chapter 1");
    expect(texts("#upload-manga-select option")).toEqual(["Create new or type below", "Copper Wren", "Lantern Harbor"]);
    setField("#upload-manga-select", "Lantern Harbor", "change");
    expect(app.state.upload.mangaTitle).toBe("Lantern Harbor");
    expect(texts("#upload-chapter-select option")).toEqual(["Create new or type below", "Chapter 1", "Chapter 3"]);
    expect((document.querySelector("#upload-chapter-select") as HTMLSelectElement).value).toBe("Chapter 1");

    bridge.auto.set("choose_upload_files", () => ["/scans/a/p1.png", "/scans/a/p<2>.jpg"]);
    await clickAction("choose-upload-files");
    expect(app.state.status).toBe("2 upload files selected.");
    expect(texts(".file-list li")).toEqual(["p1.png", "p<2>.jpg"]);
    expect(document.querySelectorAll(".file-list li")[1].getAttribute("title")).toBe("/scans/a/p<2>.jpg");
    bridge.auto.set("choose_upload_files", () => []);
    await clickAction("choose-upload-files");
    expect(app.state.status).toBe("No upload files selected.");
    expect(app.state.upload.selectedFilePaths).toEqual(["/scans/a/p1.png", "/scans/a/p<2>.jpg"]);
  });

  it("checks manga title, chapter title and files in that order", async () => {
    await openDialog();
    setField("#upload-manga-title", "  ", "input");
    setField("#upload-chapter-title", "", "input");
    await clickAction("confirm-upload");
    expect(app.state.status).toBe("Enter a manga title before uploading.");
    setField("#upload-manga-title", "Glass Orchard", "input");
    await clickAction("confirm-upload");
    expect(app.state.status).toBe("Enter a chapter title before uploading.");
    setField("#upload-chapter-title", "Chapter 2", "input");
    await clickAction("confirm-upload");
    expect(app.state.status).toBe("Choose PNG/JPG/WebP image files before uploading.");
    expect(texts(".modal .dialog-error")).toEqual(["Choose PNG/JPG/WebP image files before uploading."]);
    setField("#upload-chapter-title", "Chapter 3", "input");
    expect(document.querySelector<HTMLElement>(".modal .dialog-error")!.hidden).toBe(true);
    expect(bridge.callsOf("upload_files")).toHaveLength(0);
  });

  it("keeps the dialog and its fields on a rejection; succeeds without processing", async () => {
    await openDialog();
    bridge.auto.set("choose_upload_files", () => ["/s/1.png", "/s/2.png"]);
    await clickAction("choose-upload-files");
    setField("#upload-manga-title", " Glass Orchard ", "input");
    await clickAction("confirm-upload");
    const call = await bridge.pending("upload_files");
    expect(call.args).toEqual({ mangaTitle: "Glass Orchard", chapterTitle: "Chapter 1", filePaths: ["/s/1.png", "/s/2.png"], targetLanguage: "Korean" });
    expect(app.state.log[0]).toMatch(/Uploading 2 files\.$/);
    expect(document.querySelector<HTMLButtonElement>('.modal [data-action="close-upload-modal"]')!.disabled).toBe(true);
    await clickAction("close-upload-modal");
    expect(app.state.upload.open).toBe(true);
    call.reject("Chapter already exists: glass-orchard-chapter-1");
    await flush();
    expect(app.state.upload.open).toBe(true);
    expect(app.state.upload.isProcessing).toBe(false);
    expect(app.state.status).toBe("Chapter already exists: glass-orchard-chapter-1");
    expect(texts(".modal .dialog-error")).toEqual(["Chapter already exists: glass-orchard-chapter-1"]);
    expect((document.querySelector("#upload-manga-title") as HTMLInputElement).value).toBe(" Glass Orchard ");

    await clickAction("confirm-upload");
    (await bridge.pending("upload_files")).resolve(chapterOf(["downloaded", "downloaded"], "go-1", "Chapter 1"));
    await flush();
    expect(app.state.upload.open).toBe(false);
    expect(app.state.upload.mangaTitle).toBe("");
    expect(app.state.view).toBe("reader");
    expect(app.state.status).toBe("Uploaded \u2068Chapter 1\u2069. Press Start to translate.");
    expect(bridge.callsOf("get_page_image").at(-1)!.args).toEqual({ chapterId: "go-1", pageIndex: 0, preferTranslated: false });
    expect(bridge.callsOf("process_page")).toHaveLength(0);
  });
});

describe("web-import dialog", () => {
  async function startWith(url: string): Promise<void> {
    const input = document.querySelector<HTMLTextAreaElement>("#url-input")!;
    input.value = url;
    input.dispatchEvent(new Event("input"));
    await clickAction("start");
    expect(app.state.webImport.open).toBe(true);
  }

  it("guesses the titles, matches the library and refuses a duplicate chapter", async () => {
    await startWith("https://example.com/read/lantern-harbor-chapter-3.html");
    expect(app.state.webImport.mangaTitle).toBe("Lantern Harbor");
    expect(app.state.webImport.chapterTitle).toBe("Chapter 3");
    expect(texts(".match-hint")).toEqual(["Matched existing manga"]);
    expect(texts(".dialog-error")).toEqual(["Chapter already exists. Change the chapter title."]);
    expect(document.querySelector<HTMLButtonElement>('[data-action="confirm-web-import"]')!.disabled).toBe(true);
    expect(texts(".plain-value")).toEqual(["https://example.com/read/lantern-harbor-chapter-3.html"]);

    setField("#web-import-manga-title", "lantern harbor", "input");
    expect(app.state.webImport.matchHint).toBe("");
    expect(document.querySelector<HTMLElement>(".dialog-error")!.hidden).toBe(true); // typing updates the checks in place
    await clickAction("confirm-web-import"); // not a duplicate: the manga title is compared exactly
    expect(bridge.callsOf("import_web_chapter")).toHaveLength(1);
  });

  it("a failed import keeps the dialog and its fields", async () => {
    await startWith("https://example.com/glass_orchard_ep_7b");
    setField("#web-import-chapter-title", " ", "input");
    await clickAction("confirm-web-import");
    expect(app.state.webImport.error).toBe("Enter a chapter title before importing.");
    expect(texts(".dialog-error")).toEqual(["Enter a chapter title before importing."]);
    setField("#web-import-manga-select", "Lantern Harbor", "change");
    setField("#web-import-chapter-select", "Chapter 3", "change");
    expect(texts(".dialog-error")).toEqual(["Chapter already exists. Change the chapter title."]);
    await clickAction("confirm-web-import");
    expect(bridge.callsOf("import_web_chapter")).toHaveLength(0);
    setField("#web-import-manga-select", "", "change");
    expect(app.state.webImport.matchHint).toBe("");
    setField("#web-import-manga-title", "Glass Orchard", "input");
    setField("#web-import-chapter-title", "Chapter 7b", "input");
    await clickAction("confirm-web-import");
    const call = await bridge.pending("import_web_chapter");
    expect(call.args).toEqual({ url: "https://example.com/glass_orchard_ep_7b", mangaTitle: "Glass Orchard", chapterTitle: "Chapter 7b", targetLanguage: "Korean" });
    expect(app.state.isRunning).toBe(true);
    expect(texts('[data-action="confirm-web-import"]')).toEqual(["Importing..."]);
    call.reject("Too few images on the page.");
    await flush();
    expect(app.state.webImport.open).toBe(true);
    expect(app.state.isRunning).toBe(false);
    expect(texts(".dialog-error")).toEqual(["Too few images on the page."]);
    expect(app.state.status).toBe("Too few images on the page.");
    expect((document.querySelector("#web-import-chapter-title") as HTMLInputElement).value).toBe("Chapter 7b");
  });

  it("on success closes, shows page 0 unrendered and runs the queue", async () => {
    await startWith("https://example.com/glass_orchard_ep_7b");
    await clickAction("confirm-web-import");
    const chapter = chapterOf(["downloaded", "downloaded"], "go-7b", "Chapter 7b");
    (await bridge.pending("import_web_chapter")).resolve({ ...chapter, skipped_images: 0 });
    await flush();
    expect(app.state.currentChapter).toEqual(chapter);
    expect(app.state.log.some((line) => line.includes("skipped"))).toBe(false);
    expect(app.state.webImport.open).toBe(false);
    expect(app.state.webImport.mangaTitle).toBe("");
    expect(bridge.callsOf("get_page_image").at(-1)!.args).toEqual({ chapterId: "go-7b", pageIndex: 0, preferTranslated: false });
    const page = await bridge.pending("process_page");
    expect(page.args.pageIndex).toBe(0);
    expect(app.state.isRunning).toBe(true);
  });

  it("says how many of the page's images were skipped", async () => {
    await startWith("https://example.com/glass_orchard_ep_7b");
    await clickAction("confirm-web-import");
    const chapter = chapterOf(["downloaded", "downloaded"], "go-7b", "Chapter 7b");
    (await bridge.pending("import_web_chapter")).resolve({ ...chapter, skipped_images: 3 });
    await flush();
    expect(app.state.currentChapter).toEqual(chapter);
    expect(texts(".notes-panel p:not(.panel-label)")).toContainEqual(expect.stringMatching(/ - 3 images could not be fetched and were skipped\.$/));
  });
});
