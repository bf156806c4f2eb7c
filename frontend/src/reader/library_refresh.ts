import { callCommand } from "../core/commands";
import type { ChapterListItem } from "../core/records";
import { setState } from "../core/app";

export async function refreshLibrary(): Promise<void> {
  const library = await callCommand<ChapterListItem[]>("list_chapters");
  setState({ library });
}
