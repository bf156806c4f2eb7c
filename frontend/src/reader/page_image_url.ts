// The page image is shown through a short blob: URL made once per image. Its data URL runs to
// megabytes; placed in the markup it would be escaped, copied and parsed again at every render,
// which costs far more than the rest of the page. Only the image shown holds a blob: the one
// before is released when another is shown or none. Where blob: URLs cannot be made or loaded,
// the data URL itself is used.

let current: { dataUrl: string; objectUrl: string } | null = null;
let blobUrlsWork = typeof URL.createObjectURL === "function";

type Base64Decoder = (text: string) => Uint8Array<ArrayBuffer>;
const fromBase64 = (Uint8Array as unknown as { fromBase64?: Base64Decoder }).fromBase64;

/** The bytes of base64 text; throws on text that is not base64. */
function bytesOf(base64: string): Uint8Array<ArrayBuffer> {
  // Decoded natively where the engine can: no binary string of the whole image is left to collect.
  if (fromBase64) return fromBase64(base64);
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

function blobOf(dataUrl: string): Blob | null {
  const comma = dataUrl.indexOf(",");
  const header = comma > 5 ? dataUrl.slice(5, comma) : "";
  if (!dataUrl.startsWith("data:") || !header.endsWith(";base64")) return null;
  try {
    return new Blob([bytesOf(dataUrl.slice(comma + 1))], { type: header.slice(0, -";base64".length) });
  } catch {
    return null;
  }
}

function release(): void {
  if (current) URL.revokeObjectURL(current.objectUrl);
  current = null;
}

/** The URL to draw a page image data URL with; null when no image is shown, which frees the last. */
export function pageImageUrl(dataUrl: string | null): string {
  if (dataUrl === null) {
    release();
    return "";
  }
  if (!blobUrlsWork) return dataUrl;
  if (current?.dataUrl === dataUrl) return current.objectUrl;
  const blob = blobOf(dataUrl);
  if (!blob) return dataUrl;
  try {
    const objectUrl = URL.createObjectURL(blob);
    release();
    current = { dataUrl, objectUrl };
    return objectUrl;
  } catch {
    blobUrlsWork = false;
    return dataUrl;
  }
}

/** A blob: URL that did not load: use data URLs from now on. */
export function pageImageUrlFailed(): void {
  blobUrlsWork = false;
  release();
}
