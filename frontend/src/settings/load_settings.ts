// Loads the settings record (placeholder: keeps the reply; filling the draft comes later).

import { callCommand } from "../core/commands";
import { setState } from "../core/app";
import type { SettingsResponse } from "../core/records";

export async function loadSettings(): Promise<void> {
  const settings = await callCommand<SettingsResponse>("get_settings");
  setState({ settings });
}
