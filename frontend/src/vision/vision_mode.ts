// Entering, cancelling and applying vision-fix mode.

import { addLog, callCommand } from "../core/commands";
import { setState } from "../core/app";
import { appState } from "../core/state";
import type { OcrOverlayResult, ProcessPageResult } from "../core/records";
import { refreshLibrary } from "../core/library_refresh";
import { jobTargetLanguage } from "../settings/target_language";
import { temperatureOf } from "../settings/temperature";
import { visionThinkingLevelOf } from "../settings/settings_draft";
import { replyShownPatch } from "../reader/reader_state";
import { VISION_OFF } from "./vision_reset";

export const ENTER_GUARD = "เปิด chapter และหยุดงานที่กำลังรันก่อนใช้ Vision Fix ค่ะ";
export const APPLY_GUARD = "เลือก bbox ก่อนกด Apply Vision Fix ค่ะ";
export const MODE_ON_STATUS = "Vision Fix: ลากคลุม bubble หรือช่วงข้อความที่ต้องการแก้";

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
    setState({ status: ENTER_GUARD });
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
  setState({ ...VISION_OFF, visionMode: true, visionOverlay: overlay, status: MODE_ON_STATUS });
}

export function cancelVisionMode(): void {
  setState({ ...VISION_OFF, status: "Vision Fix cancelled." });
}

export async function applyVisionFix(): Promise<void> {
  const ids = appState.selectedVisionIds;
  if (!appState.currentChapter || !appState.visionSelection || ids.length === 0) {
    setState({ status: APPLY_GUARD });
    return;
  }
  const args = visionFixArgs();
  addLog(`Vision Fix page ${appState.selectedPage + 1}: ${ids.join(", ")}.`);
  setState({ isRunning: true, taskProgress: null, status: `Vision Fix selected ${ids.length} blocks...` });
  let reply: ProcessPageResult;
  try {
    reply = await callCommand<ProcessPageResult>("vision_fix_page", args);
  } catch (failure) {
    setState({ isRunning: false });
    throw failure;
  }
  addLog(reply.message);
  setState({
    ...replyShownPatch(reply),
    isRunning: false,
    status: reply.message,
  });
  await refreshLibrary();
}
