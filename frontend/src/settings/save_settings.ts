// The automatic save: one save_settings at a time; changes made during a save cause exactly
// one repeat, which sends the draft as it is when the repeat starts.

import { addLog, callCommand } from "../core/commands";
import { setState } from "../core/app";
import { appState } from "../core/state";
import type { SettingsResponse } from "../core/records";
import { captureScroll, restoreScroll, type ScrollCapture } from "../core/scroll_memory";
import { refreshLibrary } from "../core/library_refresh";
import { draftToInput, settingsToDraft } from "./settings_draft";
import { withUnsavedEdits } from "./unsaved_edits";

export const DEFAULT_SAVE_MESSAGE = "Settings auto-saved.";

let saving = false;
let again = false;

async function saveOnce(message: string, keepScroll: boolean): Promise<void> {
  const taken: ScrollCapture | null = keepScroll ? captureScroll() : null;
  const reply = await callCommand<SettingsResponse>("save_settings", { settings: draftToInput(appState.settingsDraft) });
  addLog(message);
  // With a repeat pending the draft holds edits newer than this reply; the repeat's reply replaces it.
  const settingsDraft = again ? appState.settingsDraft : withUnsavedEdits(settingsToDraft(reply));
  setState({ settingsDraft, settings: reply, status: message });
  if (taken) restoreScroll(taken);
  await refreshLibrary();
  if (taken) restoreScroll(taken);
}

/** Starts a save, or marks one repeat when a save is under way; the caller need not wait. */
export async function saveSettingsSerialized(message = DEFAULT_SAVE_MESSAGE, keepScroll = false): Promise<void> {
  if (saving) {
    again = true;
    return;
  }
  saving = true;
  try {
    await saveOnce(message, keepScroll);
  } catch {
    // callCommand has reported the failure; the draft keeps the edits for the next save.
  } finally {
    saving = false;
    if (again) {
      again = false;
      void saveSettingsSerialized(message, keepScroll);
    }
  }
}
