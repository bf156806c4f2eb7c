import { describe, expect, it } from "vitest";
import { useStartedApp } from "./support/started_app";
import { chapterOf, imageOf } from "./support/records";
import { closedModelManager, closedUploadDialog, closedWebImportDialog } from "../../src/core/dialog_state";
import { initialSettingsDraft, type AppState } from "../../src/core/state";

const { app } = useStartedApp();

const chapter = chapterOf(["rendered", "failed", "pending"]);
const overlay = { width: 100, height: 100, blocks: [{ id: "b1", text: "Hi", bbox: { x: 1, y: 1, w: 9, h: 9 } }] };
const row = { chapter_id: "ch-1", title: "Chapter 1", manga_title: "Copper Wren", source_url: "uploaded", page_count: 3, rendered_count: 1, status: "processing", updated_at: "2026-12-17" };

/** States that between them draw every control of every view and dialog. */
const STATES: [string, Partial<AppState>][] = [
  ["empty reader", { view: "reader" }],
  ["reader in vision mode", { currentChapter: chapter, currentImage: imageOf("ch-1", 1), selectedPage: 1, visionMode: true, visionOverlay: overlay }],
  ["running job", { isRunning: true }],
  ["library", { isRunning: false, view: "library", library: [row], expandedLibraryGroups: { "Copper Wren": true }, pendingDeleteChapterId: "ch-1" }],
  ["manual", { view: "manual" }],
  ["settings", { view: "settings" }],
  ["upload dialog", { upload: { ...closedUploadDialog(), open: true, selectedFilePaths: ["/a.png"] } }],
  ["web-import dialog", { upload: closedUploadDialog(), webImport: { ...closedWebImportDialog(), open: true, url: "https://example.com/a" } }],
  [
    "model manager",
    {
      webImport: closedWebImportDialog(),
      modelManager: { ...closedModelManager(), open: true, target: "builtin" },
      settingsDraft: { ...initialSettingsDraft(), custom_builtin_models: ["gemini-custom"] },
    },
  ],
];

describe("click actions", () => {
  it("every data-action drawn has a handler", async () => {
    const { uiModules } = await import("../../src/core/app");
    const handled = new Set(uiModules().flatMap((module) => Object.keys(module.actions ?? {})));
    const unhandled = new Set<string>();
    let drawn = 0;
    for (const [name, patch] of STATES) {
      app.setState(patch);
      for (const element of document.querySelectorAll<HTMLElement>("[data-action]")) {
        drawn++;
        if (!handled.has(element.dataset.action ?? "")) unhandled.add(`${name}: ${element.dataset.action}`);
      }
    }
    expect(drawn).toBeGreaterThan(40);
    expect([...unhandled]).toEqual([]);
  });
});
