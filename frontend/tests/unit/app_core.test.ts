import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeBridge, click, clickAction, flush, startTestApp, type TestApp } from "./support/fake_bridge";
import { SETTINGS_WITH_KEY, chapterOf, imageOf } from "./support/records";

let bridge: FakeBridge;
let app: TestApp;

beforeEach(() => {
  bridge = new FakeBridge();
  window.localStorage.clear();
});

afterEach(() => {
  app?.stop();
  vi.restoreAllMocks();
});

async function startWithDefaults(): Promise<TestApp> {
  bridge.auto.set("get_settings", () => SETTINGS_WITH_KEY);
  bridge.auto.set("list_chapters", () => []);
  app = await startTestApp(bridge);
  await flush();
  return app;
}

function text(selector: string): string {
  return document.querySelector(selector)?.textContent?.trim() ?? "";
}

describe("start-up", () => {
  it("draws the empty reader before it loads settings and library together", async () => {
    const drawnAtCall: boolean[] = [];
    for (const cmd of ["get_settings", "list_chapters"]) {
      bridge.auto.set(cmd, () => {
        drawnAtCall.push(document.querySelector(".reader-surface .reader-empty") !== null);
        return cmd === "get_settings" ? SETTINGS_WITH_KEY : [];
      });
    }
    app = await startTestApp(bridge);
    expect(bridge.commands()).toEqual(["get_settings", "list_chapters"]);
    expect(drawnAtCall).toEqual([true, true]);
    expect(text(".progress-message")).toBe("Ready");
    expect(text(".notes-panel p:not(.panel-label)")).toBe("Ready to translate a chapter.");
  });

  it("shows a rejected list_chapters in the status line and as the first log line, and leaves a job running", async () => {
    bridge.auto.set("get_settings", () => SETTINGS_WITH_KEY);
    app = await startTestApp(bridge);
    app.state.isRunning = true;
    (await bridge.pending("list_chapters")).reject("Could not read chapters folder: permission denied");
    await flush();
    expect(app.state.library).toEqual([]);
    expect(app.state.status).toBe("Could not read chapters folder: permission denied");
    expect(app.state.isRunning).toBe(true);
    expect(app.state.log[0]).toMatch(/ - Could not read chapters folder: permission denied$/);
    expect(text(".progress-message")).toBe("Could not read chapters folder: permission denied");
  });

  it("refuses to start without the root element", async () => {
    vi.resetModules();
    document.body.innerHTML = "";
    const { startApp } = await import("../../src/start");
    const { uiRegistry } = await import("../../src/registry");
    expect(() => startApp(uiRegistry())).toThrow("App root missing");
    expect(document.body.innerHTML).toBe("");
  });
});

describe("activity log", () => {
  it("keeps the newest eight lines, newest first, and the notes show five", async () => {
    await startWithDefaults();
    const { addLog } = await import("../../src/core/commands");
    for (let i = 1; i <= 8; i++) addLog(`line ${i}`);
    expect(app.state.log).toHaveLength(8);
    expect(app.state.log.map((line) => line.replace(/^.* - /, ""))).toEqual(
      ["8", "7", "6", "5", "4", "3", "2", "1"].map((n) => `line ${n}`),
    );
    app.setState({});
    const notes = [...document.querySelectorAll(".notes-panel p:not(.panel-label)")].map((p) => p.textContent);
    expect(notes).toHaveLength(5);
    expect(notes[0]).toMatch(/ - line 8$/);
  });
});

describe("interface language", () => {
  it("stores the chosen language, says so in it and redraws at once", async () => {
    await startWithDefaults();
    await clickAction("view-settings");
    const select = document.querySelector<HTMLSelectElement>("#settings-ui-locale")!;
    expect([...select.options].map((o) => o.value)).toEqual(["en", "th", "zh", "ko", "ja", "vi"]);
    select.value = "th";
    select.dispatchEvent(new Event("change"));
    expect(window.localStorage.getItem("panelwright-ui-locale")).toBe("th");
    expect(app.state.uiLocale).toBe("th");
    expect(text(".progress-message")).toBe("เปลี่ยนภาษา UI แล้ว");
    expect(text(".settings-panel .field-help")).toBe("เปลี่ยนภาษาของเมนูหลัก คู่มือ และป้ายหลักของแอป");
  });

  it("starts in the stored language, and in English when storage throws", async () => {
    window.localStorage.setItem("panelwright-ui-locale", "zh");
    await startWithDefaults();
    expect(text(".reader-empty")).toBe("粘贴 URL 或上传图片，然后按 Start。");
    app.stop();

    vi.spyOn(window, "localStorage", "get").mockImplementation(() => {
      throw new Error("storage disabled");
    });
    await startWithDefaults();
    expect(app.state.uiLocale).toBe("en");
    await clickAction("view-settings");
    const select = document.querySelector<HTMLSelectElement>("#settings-ui-locale")!;
    select.value = "ja";
    select.dispatchEvent(new Event("change"));
    expect(app.state.uiLocale).toBe("ja");
    expect(app.state.status).toBe("インターフェース言語を更新しました。");
  });
});

describe("progress events", () => {
  const payload = (chapterId: string, message = "Rendering translated text back into the page.") => ({
    active: true,
    chapterId,
    pageIndex: 0,
    pageCount: 2,
    stage: "render",
    stageLabel: "Rendering",
    pageWeightPercent: 80,
    overallPercent: 40,
    indeterminate: true,
    message,
  });

  it("ignores another chapter's events while a chapter is open, and takes any without one", async () => {
    await startWithDefaults();
    bridge.emit("task-progress", payload("elsewhere"));
    expect(app.state.taskProgress?.chapterId).toBe("elsewhere");
    expect(text(".progress-message")).toBe("Rendering translated text back into the page.");

    app.setState({ currentChapter: chapterOf(["pending", "pending"], "open"), taskProgress: null, status: "Ready" });
    bridge.emit("task-progress", payload("elsewhere", "not for us"));
    expect(app.state.taskProgress).toBeNull();
    expect(text(".progress-message")).toBe("Ready");

    app.setState({ isRunning: true });
    bridge.emit("task-progress", payload("open", ""));
    expect(app.state.taskProgress?.chapterId).toBe("open");
    expect(app.state.status).toBe("Ready");
    expect(text(".progress-head")).toBe("Page 1/240%");
  });
});

describe("arrow keys", () => {
  function press(key: string, target: EventTarget = document.body): KeyboardEvent {
    const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true });
    target.dispatchEvent(event);
    return event;
  }

  it("turn pages in the reader only, never from a text field, and stop at the ends", async () => {
    await startWithDefaults();
    bridge.auto.set("get_page_image", ({ chapterId, pageIndex }) => imageOf(chapterId, pageIndex));
    expect(press("ArrowRight").defaultPrevented).toBe(false);

    app.setState({ currentChapter: chapterOf(["rendered", "rendered", "pending"]), currentImage: imageOf("ch-1", 0) });
    expect(press("ArrowLeft").defaultPrevented).toBe(true);
    await flush();
    expect(bridge.callsOf("get_page_image")).toHaveLength(0);
    expect(document.querySelector<HTMLButtonElement>('[data-action="prev-page"]')!.disabled).toBe(true);

    press("ArrowRight");
    await flush();
    expect(bridge.callsOf("get_page_image").map((c) => c.args)).toEqual([{ chapterId: "ch-1", pageIndex: 1, preferTranslated: true }]);
    expect(app.state.selectedPage).toBe(1);

    press("ArrowRight", document.querySelector("#url-input")!);
    press("ArrowUp");
    await flush();
    expect(bridge.callsOf("get_page_image")).toHaveLength(1);

    await clickAction("view-manual");
    press("ArrowRight");
    await flush();
    expect(bridge.callsOf("get_page_image")).toHaveLength(1);

    await clickAction("view-reader");
    press("ArrowRight");
    await flush();
    expect(app.state.selectedPage).toBe(2);
    press("ArrowRight");
    await flush();
    expect(bridge.callsOf("get_page_image")).toHaveLength(2);
    expect(document.querySelector<HTMLButtonElement>('[data-action="next-page"]')!.disabled).toBe(true);
  });

  it("let an image element a redraw took off the page go of its source", async () => {
    await startWithDefaults();
    bridge.auto.set("get_page_image", ({ chapterId, pageIndex }) => imageOf(chapterId, pageIndex));
    app.setState({ currentChapter: chapterOf(["rendered", "rendered"]), currentImage: imageOf("ch-1", 0) });
    const first = document.querySelector(".page-image")!;
    press("ArrowRight");
    await flush();
    const second = document.querySelector(".page-image")!;
    expect(second).not.toBe(first);
    expect(first.hasAttribute("src")).toBe(false);
    expect(second.getAttribute("src")).toBe(imageOf("ch-1", 1));
    await clickAction("view-library");
    expect(second.hasAttribute("src")).toBe(false);
    await clickAction("view-reader");
    expect(document.querySelector(".page-image")!.getAttribute("src")).toBe(imageOf("ch-1", 1));
  });

  it("turn a page for each key pressed while images are on their way, showing them in turn", async () => {
    await startWithDefaults();
    bridge.auto.delete("get_page_image");
    app.setState({ currentChapter: chapterOf(["rendered", "rendered", "rendered", "rendered"]), currentImage: imageOf("ch-1", 0) });
    press("ArrowRight");
    press("ArrowRight");
    await flush();
    expect(bridge.callsOf("get_page_image").map((c) => c.args.pageIndex)).toEqual([1, 2]);
    bridge.callsOf("get_page_image")[1].reject("Could not read page image");
    await flush();
    bridge.callsOf("get_page_image")[0].resolve(imageOf("ch-1", 1));
    await flush();
    expect(app.state).toMatchObject({ selectedPage: 1, currentImage: imageOf("ch-1", 1) });
    press("ArrowRight");
    await flush();
    expect(bridge.callsOf("get_page_image").map((c) => c.args.pageIndex)).toEqual([1, 2, 2]);
  });

  it("keep the page when the image cannot be read", async () => {
    await startWithDefaults();
    app.setState({ currentChapter: chapterOf(["rendered", "rendered"]), currentImage: imageOf("ch-1", 0) });
    press("ArrowRight");
    (await bridge.pending("get_page_image")).reject("Could not read page image");
    await flush();
    expect(app.state.selectedPage).toBe(0);
    expect(app.state.currentImage).toBe(imageOf("ch-1", 0));
    expect(app.state.status).toBe("Could not read page image");
  });
});

describe("click dispatch", () => {
  it("closes a dialog from its backdrop but not from inside it", async () => {
    await startWithDefaults();
    await clickAction("open-upload-modal");
    expect(document.querySelector(".modal")).not.toBeNull();
    click(".modal h2");
    click('.modal [data-action="close-upload-modal"]');
    await flush();
    expect(app.state.upload.open).toBe(false);

    await clickAction("open-upload-modal");
    click(".modal p");
    await flush();
    expect(app.state.upload.open).toBe(true);
    click(".modal-backdrop");
    await flush();
    expect(app.state.upload.open).toBe(false);
  });

  it("keeps the open chapter and a running job across view switches", async () => {
    await startWithDefaults();
    const chapter = chapterOf(["pending"]);
    app.setState({ currentChapter: chapter, isRunning: true });
    for (const view of ["library", "manual", "settings", "reader"]) {
      await clickAction(`view-${view}`);
      expect(app.state.view).toBe(view);
      expect(document.querySelector(`.view-tabs .active`)?.getAttribute("data-action")).toBe(`view-${view}`);
    }
    expect(app.state.currentChapter).toEqual(chapter);
    expect(app.state.isRunning).toBe(true);
  });
});

describe("markup", () => {
  const hostile = `<img src=x onerror=alert(1)>"'&`;

  it("shows outside text as text everywhere", async () => {
    await startWithDefaults();
    const chapter = chapterOf(["failed", "rendered"], hostile, hostile);
    chapter.pages[0].error = hostile;
    chapter.pages[0].status = hostile;
    app.setState({
      currentChapter: chapter,
      currentImage: `data:image/png;base64,x" onerror="alert(1)`,
      url: hostile,
      status: hostile,
      log: [hostile],
    });
    expect(document.querySelectorAll("img")).toHaveLength(1);
    expect(document.querySelector("img")!.getAttribute("onerror")).toBeNull();
    expect(document.querySelector<HTMLTextAreaElement>("#url-input")!.value).toBe(hostile);
    expect(text(".progress-message")).toBe(hostile);
    expect(text(".error-line")).toBe(hostile);
    expect(text(".notes-panel p:not(.panel-label)")).toBe(hostile);
    expect(document.querySelector(".page-chip")!.getAttribute("title")).toBe(`${hostile}: ${hostile}`);
    expect(document.querySelector(".page-chip")!.getAttribute("data-page")).toBe("0");
  });
});
