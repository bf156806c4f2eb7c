// Loads the settings record and replaces the editable copy with what it holds.

import { callCommand } from "../core/commands";
import { setState } from "../core/app";
import type { SettingsResponse } from "../core/records";
import { settingsToDraft } from "./settings_draft";
import { withUnsavedEdits } from "./unsaved_edits";

export async function loadSettings(): Promise<void> {
  const settings = await callCommand<SettingsResponse>("get_settings");
  setState({ settingsDraft: withUnsavedEdits(settingsToDraft(settings)), settings });
}
