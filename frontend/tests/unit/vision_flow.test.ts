import { beforeEach, describe, expect, it } from "vitest";
import { clickAction, flush } from "./support/fake_bridge";
import { useStartedApp } from "./support/started_app";
import { chapterOf, imageOf, pageReply } from "./support/records";
import type { OcrOverlayResult } from "../../src/core/records";

const OVERLAY: OcrOverlayResult = {
  width: 1200,
  height: 1800,
  blocks: [
    { id: "b001", text: "Hey", bbox: { x: 100, y: 100, w: 200, h: 100 } }, // centre 200, 150
    { id: "b<2>", text: "You", bbox: { x: 600, y: 900, w: 200, h: 200 } }, // centre 700, 1000
  ],
};

const { bridge, app } = useStartedApp();

beforeEach(() => {
  const chapter = chapterOf(["rendered", "rendered", "rendered", "rendered", "rendered", "rendered"]);
  app.setState({ currentChapter: chapter, currentImage: imageOf(chapter.chapter_id, 4), selectedPage: 4 });
});

async function enterMode(pageIndex = 4): Promise<void> {
  await clickAction("vision-fix");
  const call = await bridge.pending("get_page_ocr_blocks");
  expect(call.args).toEqual({ chapterId: "ch-1", pageIndex });
  call.resolve(OVERLAY);
  await flush();
  expect(app.state.visionMode).toBe(true);
}

/** Drags over the overlay, shown at 600 by 900 (half the image's size) at the page's origin. */
function drag(from: [number, number], to: [number, number]): void {
  const overlay = document.querySelector<SVGSVGElement>(".vision-overlay")!;
  overlay.getBoundingClientRect = () => ({ left: 0, top: 0, width: 600, height: 900, right: 600, bottom: 900, x: 0, y: 0, toJSON() {} }) as DOMRect;
  const fire = (type: string, [clientX, clientY]: [number, number]) =>
    overlay.dispatchEvent(new PointerEvent(type, { clientX, clientY, pointerId: 1, bubbles: true }));
  fire("pointerdown", from);
  fire("pointermove", [(from[0] + to[0]) / 2, (from[1] + to[1]) / 2]);
  fire("pointermove", to);
  fire("pointerup", to);
}

function button(action: string): HTMLButtonElement {
  return document.querySelector<HTMLButtonElement>(`[data-action="${action}"]`)!;
}

describe("vision-fix mode", () => {
  it("draws the page's boxes in image pixels and selects those under a drag", async () => {
    expect(button("apply-vision-fix").disabled).toBe(true);
    expect(button("cancel-vision-fix").disabled).toBe(true);
    await enterMode();
    expect(app.state.status).toBe("Vision Fix: drag over the bubble or the text you want to fix.");
    const svg = document.querySelector(".vision-overlay")!;
    expect(svg.getAttribute("viewBox")).toBe("0 0 1200 1800");
    expect(svg.getAttribute("preserveAspectRatio")).toBe("none");
    expect([...svg.querySelectorAll(".vision-bbox")].map((r) => r.getAttribute("data-id"))).toEqual(["b001", "b<2>"]);
    expect(svg.querySelector(".vision-selection")!.hasAttribute("hidden")).toBe(true);

    // Screen (50, 50)-(120, 100) is image (100, 100)-(240, 200): b001's centre only.
    const before = svg;
    drag([50, 50], [120, 100]);
    expect(app.state.visionSelection).toEqual({ x: 100, y: 100, w: 140, h: 100 });
    expect(app.state.selectedVisionIds).toEqual(["b001"]);
    expect(app.state.status).toBe("Vision Fix selected 1 blocks. Press Apply.");
    expect(app.state.visionDragStart).toBeNull();
    expect(before.isConnected).toBe(false); // pointerup re-renders
    expect(document.querySelector('.vision-bbox[data-id="b001"]')!.classList.contains("selected")).toBe(true);
    expect(document.querySelector(".vision-count")!.textContent).toBe("1 blocks selected");
    expect(button("apply-vision-fix").disabled).toBe(false);
  });

  it("does not re-render during a drag and redraws the selection in place", async () => {
    await enterMode();
    const svg = document.querySelector<SVGSVGElement>(".vision-overlay")!;
    svg.getBoundingClientRect = () => ({ left: 0, top: 0, width: 600, height: 900 }) as DOMRect;
    svg.dispatchEvent(new PointerEvent("pointerdown", { clientX: 400, clientY: 600, pointerId: 1 }));
    svg.dispatchEvent(new PointerEvent("pointermove", { clientX: 300, clientY: 450, pointerId: 1 }));
    expect(svg.isConnected).toBe(true);
    const rect = svg.querySelector(".vision-selection")!;
    expect(rect.hasAttribute("hidden")).toBe(false);
    expect(["x", "y", "width", "height"].map((name) => rect.getAttribute(name))).toEqual(["600", "900", "200", "300"]);
    expect(svg.querySelector('[data-id="b<2>"]')!.classList.contains("selected")).toBe(true);
    svg.dispatchEvent(new PointerEvent("pointercancel", { pointerId: 1 }));
    expect(app.state.visionSelection).toBeNull();
    expect(app.state.selectedVisionIds).toEqual([]);
    expect(document.querySelector(".vision-selection")!.hasAttribute("hidden")).toBe(true);
  });

  it("an empty selection keeps Apply disabled and Apply guards without a call", async () => {
    await enterMode();
    drag([500, 10], [590, 40]);
    expect(app.state.selectedVisionIds).toEqual([]);
    expect(app.state.status).toBe("No OCR blocks selected. Use Repair Page first if text has no bbox.");
    expect(button("apply-vision-fix").disabled).toBe(true);
    const { applyVisionFix } = await import("../../src/vision/vision_mode");
    await applyVisionFix();
    expect(app.state.status).toBe("Select bboxes before pressing Apply Vision Fix.");
    expect(bridge.callsOf("vision_fix_page")).toHaveLength(0);
  });

  it("applies with the log line before the call and the vision card's values", async () => {
    app.setState({
      settingsDraft: { ...app.state.settingsDraft, vision_model: "gemini-x", vision_temperature: "0", vision_thinking_level: "off" },
    });
    await enterMode();
    drag([0, 0], [600, 900]);
    await clickAction("apply-vision-fix");
    const call = await bridge.pending("vision_fix_page");
    expect(app.state.log[0]).toMatch(/ - Vision Fix page 5: b001, b<2>\.$/);
    expect(app.state.isRunning).toBe(true);
    expect(call.args).toEqual({
      chapterId: "ch-1",
      pageIndex: 4,
      selectedIds: ["b001", "b<2>"],
      selectionBbox: { x: 0, y: 0, w: 1200, h: 1800 },
      targetLanguage: "Korean",
      visionModel: "gemini-x",
      temperature: 0,
      thinkingLevel: "low",
    });
    const reply = pageReply(app.state.currentChapter!, 4);
    call.resolve({ ...reply, message: "Vision Fix rendered page 5" });
    await flush();
    expect(app.state.visionMode).toBe(false);
    expect(app.state.visionOverlay).toBeNull();
    expect(app.state.isRunning).toBe(false);
    expect(app.state.status).toBe("Vision Fix rendered page 5");
    expect(app.state.log[0]).toMatch(/Vision Fix rendered page 5$/);
    expect(document.querySelector(".vision-overlay")).toBeNull();
    expect(bridge.commands().at(-1)).toBe("list_chapters");
  });

  it("a rejected fix keeps mode and selection, and Apply sends the same again", async () => {
    await enterMode();
    drag([50, 50], [120, 100]);
    await clickAction("apply-vision-fix");
    (await bridge.pending("vision_fix_page")).reject("Vision request failed: quota");
    await flush();
    expect(app.state.status).toBe("Vision request failed: quota");
    expect(app.state.isRunning).toBe(false);
    expect(app.state.visionMode).toBe(true);
    expect(app.state.selectedVisionIds).toEqual(["b001"]);
    expect(document.querySelector(".vision-selection")!.hasAttribute("hidden")).toBe(false);
    await clickAction("apply-vision-fix");
    const [first, second] = bridge.callsOf("vision_fix_page");
    expect(second.args).toEqual(first.args);
  });

  it("a failed box load stays off; the guard blocks entering during a job", async () => {
    await clickAction("vision-fix");
    (await bridge.pending("get_page_ocr_blocks")).reject("OCR file has no image width. Run Repair Page first.");
    await flush();
    expect(app.state.visionMode).toBe(false);
    expect(app.state.status).toBe("OCR file has no image width. Run Repair Page first.");

    app.setState({ isRunning: true });
    const { enterVisionMode } = await import("../../src/vision/vision_mode");
    await enterVisionMode();
    expect(app.state.status).toBe("Open a chapter and stop the running task before using Vision Fix.");
    expect(bridge.callsOf("get_page_ocr_blocks")).toHaveLength(1);
  });

  it("ends, without a status, when the page shown changes, and on Clear; Cancel says so", async () => {
    await enterMode();
    drag([50, 50], [120, 100]);
    await clickAction("next-page");
    expect(app.state.selectedPage).toBe(5);
    expect(app.state.visionMode).toBe(false);
    expect(app.state.selectedVisionIds).toEqual([]);
    expect(app.state.status).toBe("Vision Fix selected 1 blocks. Press Apply.");
    expect(document.querySelector(".vision-overlay")).toBeNull();

    await enterMode(5);
    await clickAction("clear-reader");
    expect(app.state.visionMode).toBe(false);
    expect(app.state.visionOverlay).toBeNull();

    app.setState({ currentChapter: chapterOf(["rendered"]), currentImage: imageOf("ch-1", 0), selectedPage: 0 });
    await enterMode(0);
    await clickAction("cancel-vision-fix");
    expect(app.state.visionMode).toBe(false);
    expect(app.state.status).toBe("Vision Fix cancelled.");
  });

  it.each(["repair-page", "retry-page", "retry-all"])("ends when %s's reply renews the page in vision mode", async (action) => {
    await enterMode();
    drag([50, 50], [120, 100]);
    const chapter = app.state.currentChapter!;
    bridge.auto.set("repair_page", ({ pageIndex }) => pageReply(chapter, pageIndex));
    bridge.auto.set("process_page", ({ pageIndex }) => pageReply(chapter, pageIndex));
    await clickAction(action);
    await flush();
    expect(app.state.selectedPage).toBe(4);
    expect(app.state.isRunning).toBe(false);
    expect(app.state.visionMode).toBe(false);
    expect(app.state.selectedVisionIds).toEqual([]);
    expect(document.querySelector(".vision-overlay")).toBeNull();
  });

  it("drops boxes that arrive after the page changed", async () => {
    await clickAction("vision-fix");
    const call = await bridge.pending("get_page_ocr_blocks");
    await clickAction("prev-page");
    call.resolve(OVERLAY);
    await flush();
    expect(app.state.selectedPage).toBe(3);
    expect(app.state.visionMode).toBe(false);
  });
});

