import { describe, expect, it } from "vitest";
import { clickAction, flush } from "./support/fake_bridge";
import { useStartedApp } from "./support/started_app";
import { SETTINGS_WITHOUT_KEY, chapterOf, imageOf, pageReply } from "./support/records";
import type { ChapterMeta } from "../../src/core/records";

const UUID_URL = "https://mangadex.org/chapter/5b0c9d3e-1111-4222-8333-944445555666";

const { bridge, app } = useStartedApp();

function typeUrl(text: string): void {
  const input = document.querySelector<HTMLTextAreaElement>("#url-input")!;
  input.value = text;
  input.dispatchEvent(new Event("input"));
}

function openChapter(chapter: ChapterMeta, selectedPage = 0): void {
  app.setState({ currentChapter: chapter, currentImage: imageOf(chapter.chapter_id, selectedPage), selectedPage });
}

function shownText(selector: string): string | null {
  return document.querySelector(selector)?.textContent?.replace(/\s+/g, " ").trim() ?? null;
}

function commandsAfterStartUp(): string[] {
  return bridge.commands().slice(2);
}

/** Answers every process_page the queue makes, in order, with `status` for each page. */
async function answerPages(chapter: ChapterMeta, pages: number[], status = "rendered"): Promise<void> {
  let latest = chapter;
  for (const index of pages) {
    const call = await bridge.pending("process_page");
    expect(call.args.pageIndex).toBe(index);
    const reply = pageReply(latest, index, status);
    latest = reply.chapter;
    call.resolve(reply);
    await flush();
  }
}

describe("Start routing", () => {
  it("asks for a reference when the input is empty and no chapter is open", async () => {
    typeUrl("   ");
    await clickAction("start");
    expect(app.state.status).toBe("Enter a URL or open/upload a chapter first.");
    app.setState({ uiLocale: "zh" });
    await clickAction("start");
    expect(app.state.status).toBe("请先输入 URL，或打开/上传章节。");
    expect(commandsAfterStartUp()).toEqual([]);
  });

  it("sends the user to Settings without a key, before any routing", async () => {
    app.setState({ settings: SETTINGS_WITHOUT_KEY });
    typeUrl("https://example.com/lantern-harbor-chapter-44.html");
    await clickAction("start");
    expect(app.state.view).toBe("settings");
    expect(app.state.status).toBe("AI API key is missing. Save it in Settings first.");
    expect(app.state.webImport.open).toBe(false);
    expect(commandsAfterStartUp()).toEqual([]);

    app.setState({ settings: null, view: "reader" });
    await clickAction("start");
    expect(app.state.view).toBe("settings");
  });

  it.each(["https://example.com/lantern-harbor-chapter-44.html", "https://mangadex.org/chapter/44", "not a url at all"])(
    "hands %j to the web-import dialog",
    async (text) => {
      typeUrl(text);
      await clickAction("start");
      expect(app.state.webImport.open).toBe(true);
      expect(app.state.webImport.url).toBe(text);
      expect(app.state.isRunning).toBe(false);
      expect(commandsAfterStartUp()).toEqual(["list_chapters"]);
    },
  );

  it("downloads a chapter reference, shows page 0 unrendered and runs the queue", async () => {
    const chapter = chapterOf(["downloaded", "downloaded"], "dl");
    typeUrl(`  ${UUID_URL}  `);
    await clickAction("start");
    expect(app.state.isRunning).toBe(true);
    expect(app.state.status).toBe("Downloading chapter...");
    const download = await bridge.pending("download_chapter");
    expect(download.args).toEqual({ url: UUID_URL, targetLanguage: "Korean" });
    download.resolve(chapter);
    await flush();
    expect(bridge.callsOf("get_page_image").map((c) => c.args)).toEqual([{ chapterId: "dl", pageIndex: 0, preferTranslated: false }]);
    await answerPages(chapter, [0, 1]);
    expect(app.state.status).toBe("Completed");
    expect(app.state.isRunning).toBe(false);
    expect(app.state.url).toBe(`  ${UUID_URL}  `);
    expect(commandsAfterStartUp().at(-1)).toBe("list_chapters");
  });

  it.each(["https://example.com/lantern-harbor-chapter-44.html", UUID_URL])("continues the open chapter whose source is %j", async (source) => {
    const open = { ...chapterOf(["rendered", "pending"], "web"), source_url: source };
    openChapter(open);
    typeUrl(` ${source} `);
    await clickAction("start");
    expect(app.state.webImport.open).toBe(false);
    await answerPages(open, [1]);
    expect(app.state.status).toBe("Completed");
    expect(commandsAfterStartUp().filter((cmd) => cmd !== "list_chapters")).toEqual(["process_page"]);
  });

  it("leaves input and open chapter as they were when the download fails", async () => {
    const open = chapterOf(["rendered"], "open");
    openChapter(open);
    typeUrl(UUID_URL);
    await clickAction("start");
    (await bridge.pending("download_chapter")).reject("Chapter not found");
    await flush();
    expect(app.state).toMatchObject({ status: "Chapter not found", isRunning: false, url: UUID_URL, currentChapter: open });
    expect(commandsAfterStartUp()).toEqual(["download_chapter"]);
  });
});

describe("page queue", () => {
  it.each([
    ["start", "Completed"],
    ["resume-unfinished", "Resume unfinished completed"],
  ])("%s on a fully rendered chapter calls nothing and completes", async (action, completion) => {
    openChapter(chapterOf(["rendered", "rendered", "rendered"]));
    await clickAction(action);
    expect(bridge.callsOf("process_page")).toHaveLength(0);
    expect(app.state.status).toBe(completion);
    expect(app.state.log[0]).toMatch(new RegExp(` - ${completion}$`));
  });

  it("retry all runs every page one call at a time with the card's values read afresh", async () => {
    const chapter = chapterOf(["rendered", "rendered", "rendered"]);
    openChapter(chapter);
    app.state.settingsDraft.temperature = "";
    app.state.settingsDraft.thinking_level = "high";
    await clickAction("retry-all");
    expect(app.state.status).toBe("Processing page 1 / 3");
    expect(app.state.taskProgress).toMatchObject({ stageLabel: "Queued", indeterminate: true, overallPercent: 100, pageIndex: 0 });
    const first = await bridge.pending("process_page");
    expect(first.args).toEqual({ chapterId: "ch-1", pageIndex: 0, targetLanguage: "Korean", temperature: 0.5, thinkingLevel: "high" });
    app.state.settingsDraft.temperature = "0";
    first.resolve(pageReply(chapter, 0));
    await flush();
    const second = await bridge.pending("process_page");
    expect(second.args.temperature).toBe(0);
    second.resolve(pageReply(chapter, 1));
    await flush();
    await answerPages(chapter, [2]);
    expect(bridge.callsOf("process_page")).toHaveLength(3);
    expect(app.state.status).toBe("Retry all completed");
  });

  it("visits only unrendered pages in mode all, in list order", async () => {
    const chapter = chapterOf(["rendered", "failed", "pending", "rendered", "translated"]);
    openChapter(chapter);
    await clickAction("start");
    await answerPages(chapter, [1, 2, 4]);
    expect(app.state.status).toBe("Completed");
  });

  it("stop during the last page still completes", async () => {
    const chapter = chapterOf(["pending", "pending"]);
    openChapter(chapter);
    await clickAction("start");
    await answerPages(chapter, [0]);
    await bridge.pending("process_page");
    await clickAction("stop");
    expect(app.state.status).toBe("Stop requested. Waiting for current page to finish.");
    await answerPages(chapter, [1]);
    expect(app.state.status).toBe("Completed");
  });

  it("stop during an earlier page ends at the next page of the list, rendered or not", async () => {
    const chapter = chapterOf(["pending", "rendered", "pending"]);
    openChapter(chapter);
    await clickAction("start");
    await bridge.pending("process_page");
    await clickAction("stop");
    await answerPages(chapter, [0]);
    expect(bridge.callsOf("process_page")).toHaveLength(1);
    expect(app.state).toMatchObject({ status: "Stopped after current page.", isRunning: false, stopRequested: true });
    expect(app.state.log[0]).toMatch(/ - Stop requested\. Queue paused\.$/);
    expect(commandsAfterStartUp().at(-1)).toBe("list_chapters");
  });

  it("goes on after a page that failed in the pipeline, and ends at a rejected call", async () => {
    const chapter = chapterOf(["pending", "pending", "pending"]);
    openChapter(chapter);
    await clickAction("start");
    await answerPages(chapter, [0], "failed");
    expect(app.state.currentChapter!.pages[0].status).toBe("failed");
    expect(app.state.log[1]).toMatch(/ - Processing page 1\.$/);
    (await bridge.pending("process_page")).reject("Could not read chapter: broken JSON");
    await flush();
    expect(bridge.callsOf("process_page")).toHaveLength(2);
    expect(app.state).toMatchObject({ status: "Could not read chapter: broken JSON", isRunning: false });
    expect(app.state.log[0]).toMatch(/ - Could not read chapter: broken JSON$/);
    expect(commandsAfterStartUp().at(-1)).toBe("process_page");
  });

  it("a reply for another page updates the record and strip but not the image shown", async () => {
    const chapter = chapterOf(["rendered", "rendered", "rendered", "rendered", "pending", "pending"]);
    openChapter(chapter, 1);
    await clickAction("start");
    const fifth = await bridge.pending("process_page");
    expect(fifth.args.pageIndex).toBe(4);
    expect(document.querySelector('.page-chip[data-page="4"]')!.classList.contains("running")).toBe(true);
    fifth.resolve(pageReply(chapter, 4));
    await flush();
    expect(app.state.selectedPage).toBe(1);
    expect(app.state.currentImage).toBe(imageOf("ch-1", 1));
    expect(app.state.currentChapter!.pages[4].status).toBe("rendered");
    expect(document.querySelector('.page-chip[data-page="4"]')!.className).toContain("rendered");

    const sixth = await bridge.pending("process_page");
    app.setState({ selectedPage: 5 });
    sixth.resolve(pageReply(chapter, 5));
    await flush();
    expect(app.state.currentImage).toBe(imageOf("ch-1", 5));
  });

  it("stops the running marks' clock when the app stops", async () => {
    openChapter(chapterOf(["pending", "pending"]));
    await clickAction("start");
    await bridge.pending("process_page");
    const chip = document.querySelector<HTMLElement>('.page-chip[data-page="0"]')!;
    const steps = async (): Promise<Set<string>> => {
      const seen = new Set<string>();
      for (let i = 0; i < 6; ++i) {
        seen.add(chip.style.getPropertyValue("--mark-step"));
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
      return seen;
    };
    expect((await steps()).size).toBeGreaterThan(1);
    app.stop();
    expect((await steps()).size).toBe(1);
  });

  it("makes the job's chapter the open one again, with its own image", async () => {
    const chapter = chapterOf(["pending", "pending"], "job");
    openChapter(chapter);
    await clickAction("start");
    const first = await bridge.pending("process_page");
    openChapter(chapterOf(["rendered"], "other"));
    first.resolve(pageReply(chapter, 0));
    await flush();
    expect(app.state.currentChapter!.chapter_id).toBe("job");
    expect(app.state.currentImage).toBe(imageOf("job", 0));
    expect(app.state.selectedPage).toBe(0);
  });
});

describe("the job's running state and progress", () => {
  const shown = shownText;

  it("outlives a failed command that is not the job's own: Stop stays, Start and Retry stay disabled", async () => {
    bridge.auto.delete("get_page_image");
    const chapter = chapterOf(["pending", "pending"]);
    openChapter(chapter);
    await clickAction("start");
    await bridge.pending("process_page");
    await clickAction("next-page");
    (await bridge.pending("get_page_image")).reject("Could not read page image");
    await flush();
    expect(app.state).toMatchObject({ isRunning: true, status: "Could not read page image" });
    expect(document.querySelector('[data-action="stop"]')).not.toBeNull();
    for (const action of ["start", "retry-page", "retry-all"]) {
      expect(document.querySelector<HTMLButtonElement>(`[data-action="${action}"]`)!.disabled, action).toBe(true);
    }
    await answerPages(chapter, [0, 1]);
    expect(app.state).toMatchObject({ isRunning: false, status: "Completed" });
  });

  it("counts rendered and failed pages apart, and shows a run whose pages all failed as failed", async () => {
    const chapter = chapterOf(["rendered", "rendered", "rendered"]);
    openChapter(chapter);
    await clickAction("retry-all");
    await answerPages(chapter, [0], "failed");
    await bridge.pending("process_page");
    // page 1 failed, pages 2 and 3 wait to be redone: none of them counts as rendered
    expect(shown(".finished-count")).toBe("0/3 finished · 1 failed");
    await answerPages(app.state.currentChapter!, [1, 2], "failed");
    expect(app.state.status).toBe("Retry all completed · 3 failed");
    expect(shown(".progress-head")).toBe("0/3 pages0%");
    expect(shown(".stage-label")).toBe("Completed with failures");
    expect(shown(".finished-count")).toBe("0/3 finished · 3 failed");
    expect(document.querySelector<HTMLElement>(".progress-failed")!.style.width).toBe("100%");
  });

  it("shows a stopped run as stopped", async () => {
    const chapter = chapterOf(["pending", "pending"]);
    openChapter(chapter);
    await clickAction("start");
    await bridge.pending("process_page");
    await clickAction("stop");
    await answerPages(chapter, [0]);
    expect(shown(".stage-label")).toBe("Stopped");
    expect(shown(".progress-head")).toBe("1/2 pages50%");
  });
});

describe("single-page commands", () => {
  it("a failed retry keeps the page's last good render on screen, with the error beside it", async () => {
    const chapter = chapterOf(["rendered", "rendered"]);
    openChapter(chapter, 1);
    await clickAction("retry-page");
    const failed = pageReply(chapter, 1, "failed");
    failed.chapter.pages[1].error = "Gemini returned HTTP 500";
    (await bridge.pending("process_page")).resolve({ ...failed, image_data_url: "data:image/png;base64,source-1" });
    await flush();
    expect(app.state.currentImage).toBe(imageOf("ch-1", 1));
    expect(shownText(".page-status .error-line")).toBe("Gemini returned HTTP 500");
    expect(shownText(".stage-label")).toBe("Completed with failures");
  });

  it("retry page reruns the page shown and takes its reply", async () => {
    const chapter = chapterOf(["rendered", "rendered"]);
    openChapter(chapter, 1);
    await clickAction("retry-page");
    expect(app.state.status).toBe("Retrying page 2...");
    expect(document.querySelector<HTMLButtonElement>('[data-action="start"]')!.disabled).toBe(true);
    expect(document.querySelector('[data-action="stop"]')).not.toBeNull();
    await clickAction("retry-all");
    expect(app.state.status).toBe("Retrying page 2...");
    const call = await bridge.pending("process_page");
    expect(call.args.pageIndex).toBe(1);
    call.resolve(pageReply(chapter, 1));
    await flush();
    expect(app.state).toMatchObject({ status: "Rendered page 2", isRunning: false, selectedPage: 1, currentImage: imageOf("ch-1", 1) });
    expect(commandsAfterStartUp()).toEqual(["process_page", "list_chapters"]);
  });

  it("repair page logs before and after and clears the job on a rejection", async () => {
    const chapter = chapterOf(["rendered"]);
    openChapter(chapter);
    await clickAction("repair-page");
    expect(app.state.status).toBe("Repairing page 1...");
    expect(app.state.log[0]).toMatch(/ - Repairing page 1\.$/);
    const call = await bridge.pending("repair_page");
    call.resolve({ ...pageReply(chapter, 0), message: "Repair added 2 OCR blocks and rendered page 1" });
    await flush();
    expect(app.state.log[0]).toMatch(/ - Repair added 2 OCR blocks and rendered page 1$/);

    await clickAction("repair-page");
    (await bridge.pending("repair_page")).reject("Tile OCR repair failed");
    await flush();
    expect(app.state).toMatchObject({ status: "Tile OCR repair failed", isRunning: false });
  });

  it("do nothing without a chapter, and need the key", async () => {
    app.setState({ settings: SETTINGS_WITHOUT_KEY });
    openChapter(chapterOf(["rendered"]));
    await clickAction("retry-page");
    expect(app.state.view).toBe("settings");
    expect(commandsAfterStartUp()).toEqual([]);
  });
});

describe("clear", () => {
  it("empties the reader and the log", async () => {
    openChapter(chapterOf(["rendered"]));
    typeUrl(UUID_URL);
    app.setState({ view: "library", stopRequested: true, status: "Completed" });
    await clickAction("clear-reader");
    expect(app.state).toMatchObject({
      view: "reader",
      url: "",
      currentChapter: null,
      currentImage: null,
      selectedPage: 0,
      stopRequested: false,
      taskProgress: null,
      status: "Ready",
      log: ["Ready to translate a chapter."],
    });
  });
});
