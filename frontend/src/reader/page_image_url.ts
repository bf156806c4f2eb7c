// A page image arrives as a data URL that runs to megabytes. It is turned into a short blob: URL
// as it arrives, and the state keeps that URL, not the data URL: a string of megabytes held while
// its page is shown outlives the engine's quick collections of young objects and then stays until
// a full collection, which a read-through of a hundred pages may not reach. Placed in the markup,
// the data URL would also be escaped, copied and parsed again at every render.
// Only the image shown holds a blob: the one before is revoked when another is made or none is
// shown. Where blob: URLs cannot be made or loaded, the data URL itself is used.

let current: string | null = null;
/** The data URL of the image shown, kept to fall back on until a blob: URL has been seen to load. */
let fallback: string | null = null;
let blobUrls: "untried" | "work" | "fail" = typeof URL.createObjectURL === "function" ? "untried" : "fail";

type Base64Decoder = (text: string) => Uint8Array<ArrayBuffer>;
type Base64Setter = (this: Uint8Array, text: string) => { read: number; written: number };
const fromBase64 = (Uint8Array as unknown as { fromBase64?: Base64Decoder }).fromBase64;
const setFromBase64 = (Uint8Array.prototype as unknown as { setFromBase64?: Base64Setter }).setFromBase64;

/** Images up to this size are decoded into one buffer kept for the next, which leaves no garbage. */
const MOST_REUSED_BYTES = 8 << 20;
let reused = new Uint8Array(0) as Uint8Array<ArrayBuffer>;

/** The bytes of base64 text, valid until the next call; throws on text that is not base64. */
function bytesOf(base64: string): Uint8Array<ArrayBuffer> {
  const most = Math.ceil(base64.length / 4) * 3;
  if (setFromBase64 && most <= MOST_REUSED_BYTES) {
    if (reused.length < most) reused = new Uint8Array(most);
    const { read, written } = setFromBase64.call(reused, base64);
    if (read !== base64.length) throw new SyntaxError("not base64");
    return reused.subarray(0, written);
  }
  // Decoded natively where the engine can: no binary string of the whole image is left to collect.
  if (fromBase64) return fromBase64(base64);
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/** The media type and base64 text of a data URL, or null when it is not one in base64. */
function base64Parts(dataUrl: string): { type: string; text: string } | null {
  const comma = dataUrl.indexOf(",");
  const header = comma > 5 ? dataUrl.slice(5, comma) : "";
  if (!dataUrl.startsWith("data:") || !header.endsWith(";base64")) return null;
  return { type: header.slice(0, -";base64".length), text: dataUrl.slice(comma + 1) };
}

function blobOf(dataUrl: string): Blob | null {
  const parts = base64Parts(dataUrl);
  if (!parts) return null;
  try {
    return new Blob([bytesOf(parts.text)], { type: parts.type });
  } catch {
    return null;
  }
}

/** Frees the blob of the image shown last: no image is shown, or another is. */
export function releaseShownImage(): void {
  if (current) URL.revokeObjectURL(current);
  current = null;
  fallback = null;
}

/** The blob's URL, which from now on is the one shown; `dataUrl` when none can be made. */
function shownBlobUrl(blob: Blob, dataUrl: string): string {
  try {
    const objectUrl = URL.createObjectURL(blob);
    releaseShownImage();
    current = objectUrl;
    if (blobUrls === "untried") fallback = dataUrl;
    return objectUrl;
  } catch {
    blobUrls = "fail";
    return dataUrl;
  }
}

/**
 * The URL to keep and draw a page image with that has just arrived as `dataUrl`: a new blob: URL,
 * which frees the one before, or `dataUrl` itself where that cannot be made. The URL of the image
 * shown comes back as it is.
 */
export function shownImageUrl(dataUrl: string): string {
  if (dataUrl === current || blobUrls === "fail") return dataUrl;
  const blob = blobOf(dataUrl);
  return blob ? shownBlobUrl(blob, dataUrl) : dataUrl;
}

/** An image shown from a blob: URL loaded: blob: URLs work, and no data URL is kept any more. */
export function pageImageLoaded(): void {
  blobUrls = "work";
  fallback = null;
}

/**
 * A blob: URL did not load. Before any had loaded, blob: URLs are taken not to work here: data
 * URLs are used from now on, starting with the one returned. Once they have worked, the image
 * itself is at fault and null comes back.
 */
export function pageImageUrlFailed(): string | null {
  if (blobUrls !== "untried") return null;
  const dataUrl = fallback;
  blobUrls = "fail";
  releaseShownImage();
  return dataUrl;
}
