// One line of token counts for a chapter or a page.

import type { AiTokenUsage } from "../core/records";

function isCount(value: number | null | undefined): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

/** The default locale's grouping, as toLocaleString draws it; one formatter made once rather than one per call. */
const grouped = new Intl.NumberFormat();

function count(value: number | null | undefined): string {
  return isCount(value) ? grouped.format(value) : "-";
}

export function tokenLine(usage: AiTokenUsage | null | undefined): string {
  if (!usage || !isCount(usage.total_tokens) || usage.total_tokens === 0) return "";
  const total = `Tokens: ${count(usage.total_tokens)}`;
  const parts = [usage.prompt_tokens, usage.completion_tokens, usage.thinking_tokens];
  if (!parts.some((part) => isCount(part) && part !== 0)) return total;
  const detail = `In ${count(usage.prompt_tokens)} · Out ${count(usage.completion_tokens)} · Think ${count(usage.thinking_tokens)}`;
  return `${total} · ${detail}`;
}
