// Manga and chapter titles guessed from a web page's address, matched against the library.

export interface ImportTitles {
  mangaTitle: string;
  chapterTitle: string;
  /** A library title was taken for the manga. */
  matched: boolean;
}

const IGNORED_WORDS = new Set(["manga", "chapter", "chapters", "english", "scans", "scan"]);
const CHAPTER_MARKER = /(?<=^|[-_ ])(chapter|chap|ch|episode|ep)[-_ ]*(\d+(?:\.\d+)?[a-z]?)/i;

/** Lower-case words of a title without punctuation and filler words, for comparing titles. */
export function titleMatchKey(title: string): string {
  return title
    .toLowerCase()
    .replace(/['’]/g, "")
    .replace(/&/g, " and ")
    .replace(/[^a-z0-9]+/g, " ")
    .split(/\s+/)
    .filter((word) => word && !IGNORED_WORDS.has(word))
    .join(" ");
}

function lastPiece(text: string): string {
  return text.split("/").filter(Boolean).at(-1) ?? "";
}

/** The last path segment, percent-decoded; the raw text's last piece when that fails. */
export function lastPathSegment(text: string): string {
  try {
    return decodeURIComponent(lastPiece(new URL(text).pathname));
  } catch {
    return lastPiece(text);
  }
}

function titleCase(text: string): string {
  return text
    .split(/[\s_-]+/)
    .filter(Boolean)
    .map((piece) => {
      const [first, ...rest] = Array.from(piece);
      return first.toUpperCase() + rest.join("").toLowerCase();
    })
    .join(" ");
}

/** The first library title whose key equals the guess's, else the first containing it or contained in it. */
export function matchLibraryTitle(guess: string, libraryTitles: readonly string[]): string | null {
  const key = titleMatchKey(guess);
  if (!key) return null;
  const keyed = libraryTitles.map((title) => ({ title, key: titleMatchKey(title) }));
  const exact = keyed.find((entry) => entry.key === key);
  if (exact) return exact.title;
  const near = keyed.find((entry) => entry.key && (entry.key.includes(key) || key.includes(entry.key)));
  return near ? near.title : null;
}

export function guessImportTitles(text: string, libraryTitles: readonly string[]): ImportTitles {
  const segment = lastPathSegment(text)
    .replace(/\.[A-Za-z0-9]+$/, "")
    .replace(/^\d+[-_]+/, "");
  const marker = CHAPTER_MARKER.exec(segment);
  const chapterTitle = marker ? `Chapter ${marker[2]}` : "Chapter 1";
  const mangaText = marker ? segment.slice(0, marker.index).replace(/[-_ ]+$/, "") : segment;
  const guess = titleCase(mangaText);
  const match = matchLibraryTitle(guess, libraryTitles);
  return { mangaTitle: match ?? guess, chapterTitle, matched: match !== null };
}
