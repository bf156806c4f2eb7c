// The library list every view and dialog that shows chapters or their titles draws from.

import { setState } from "./app";
import { callCommand } from "./commands";
import type { ChapterListItem } from "./records";

export async function refreshLibrary(): Promise<void> {
  const library = await callCommand<ChapterListItem[]>("list_chapters");
  setState({ library });
}
