// Interface languages, their dictionaries and the lookup with its fall-backs.

import { TEXT_EN, type UiDictionary } from "./text_en";
import { TEXT_TH } from "./text_th";
import { TEXT_ZH } from "./text_zh";
import { TEXT_KO } from "./text_ko";
import { TEXT_JA } from "./text_ja";
import { TEXT_VI } from "./text_vi";

export const UI_LOCALES = [
  { code: "en", label: "English" },
  { code: "th", label: "ไทย" },
  { code: "zh", label: "简体中文" },
  { code: "ko", label: "한국어" },
  { code: "ja", label: "日本語" },
  { code: "vi", label: "Tiếng Việt" },
] as const;

export type UiLocale = (typeof UI_LOCALES)[number]["code"];

export const DEFAULT_LOCALE: UiLocale = "en";
export const LOCALE_STORAGE_KEY = "panelwright-ui-locale";

export const UI_TEXT: Record<UiLocale, UiDictionary> = {
  en: TEXT_EN,
  th: TEXT_TH,
  zh: TEXT_ZH,
  ko: TEXT_KO,
  ja: TEXT_JA,
  vi: TEXT_VI,
};

export function normalizeLocale(value: unknown): UiLocale {
  return UI_LOCALES.find((locale) => locale.code === value)?.code ?? DEFAULT_LOCALE;
}

export function storedLocale(): UiLocale {
  try {
    return normalizeLocale(window.localStorage.getItem(LOCALE_STORAGE_KEY));
  } catch {
    return DEFAULT_LOCALE;
  }
}

/** Stores the interface language; a storage that cannot be written is ignored. */
export function storeLocale(code: UiLocale): void {
  try {
    window.localStorage.setItem(LOCALE_STORAGE_KEY, code);
  } catch {
    // The language stays changed until the application quits.
  }
}

export function localeText(locale: unknown, key: string): string {
  const own = (UI_TEXT[normalizeLocale(locale)] as Record<string, string | undefined>)[key];
  if (own) return own;
  const english = (TEXT_EN as Record<string, string | undefined>)[key];
  return english || key;
}
