// Entering, cancelling and applying vision-fix mode.

import { addLog, callCommand } from "../core/commands";
import { setState, uiText } from "../core/app";
import { appState } from "../core/state";
import type { OcrOverlayResult, ProcessPageResult } from "../core/records";
import { refreshLibrary } from "../core/library_refresh";
import { jobTargetLanguage } from "../settings/target_language";
import { temperatureOf } from "../settings/temperature";
import { visionThinkingLevelOf } from "../settings/settings_draft";
import { replyShownPatch } from "../reader/reader_state";
import { beginJob, guardJob, jobFinishedPatch } from "../reader/job_lifecycle";
import { VISION_OFF } from "./vision_reset";


export function visionFixArgs(): Record<string, unknown> {
  const draft = appState.settingsDraft;
  return {
    chapterId: appState.currentChapter?.chapter_id,
    pageIndex: appState.selectedPage,
    selectedIds: [...appState.selectedVisionIds],
    selectionBbox: { ...appState.visionSelection },
    targetLanguage: jobTargetLanguage(appState),
    visionModel: draft.vision_model,
    temperature: temperatureOf(draft.vision_temperature),
    thinkingLevel: visionThinkingLevelOf(draft.vision_thinking_level),
  };
}

export async function enterVisionMode(): Promise<void> {
  const chapter = appState.currentChapter;
  if (!chapter || appState.isRunning) {
    setState({ status: uiText("reader.visionEnterGuard") });
    return;
  }
  const pageIndex = appState.selectedPage;
  let overlay: OcrOverlayResult;
  try {
    overlay = await callCommand<OcrOverlayResult>("get_page_ocr_blocks", { chapterId: chapter.chapter_id, pageIndex });
  } catch (failure) {
    setState({ visionMode: false, visionOverlay: null, selectedVisionIds: [] });
    throw failure;
  }
  // Boxes that arrive after the reader moved on belong to a page no longer shown.
  if (appState.currentChapter?.chapter_id !== chapter.chapter_id || appState.selectedPage !== pageIndex) return;
  setState({ ...VISION_OFF, visionMode: true, visionOverlay: overlay, status: uiText("reader.visionModeOn") });
}

export function cancelVisionMode(): void {
  setState({ ...VISION_OFF, status: "Vision Fix cancelled." });
}

export async function applyVisionFix(): Promise<void> {
  const ids = appState.selectedVisionIds;
  if (!appState.currentChapter || !appState.visionSelection || ids.length === 0) {
    setState({ status: uiText("reader.visionApplyGuard") });
    return;
  }
  const args = visionFixArgs();
  addLog(`Vision Fix page ${appState.selectedPage + 1}: ${ids.join(", ")}.`);
  beginJob(`Vision Fix selected ${ids.length} blocks...`, appState.currentChapter.chapter_id, [appState.selectedPage]);
  // A rejected fix keeps the mode, the boxes and the selection, so Apply can be pressed again.
  await guardJob(async () => {
    const reply = await callCommand<ProcessPageResult>("vision_fix_page", args);
    addLog(reply.message);
    setState({
      ...replyShownPatch(reply),
      ...jobFinishedPatch(reply.chapter),
      status: reply.message,
    });
  });
  await refreshLibrary();
}
