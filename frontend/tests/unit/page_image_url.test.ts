import { beforeEach, describe, expect, it, vi } from "vitest";

const PNG_A = `data:image/png;base64,${btoa("first page bytes")}`;
const PNG_B = `data:image/png;base64,${btoa("second page bytes")}`;

/** The module afresh: whether blob: URLs work is learnt once per page load. */
const freshModule = () => import("../../src/reader/page_image_url");

describe("page image URLs", () => {
  beforeEach(() => {
    vi.resetModules();
    vi.restoreAllMocks();
  });

  it("makes one blob URL per arrived image with its bytes and type, and frees the one before", async () => {
    const { shownImageUrl } = await freshModule();
    const revoke = vi.spyOn(URL, "revokeObjectURL");
    const create = vi.spyOn(URL, "createObjectURL");
    const first = shownImageUrl(PNG_A);
    expect(first).toMatch(/^blob:/);
    expect(shownImageUrl(first)).toBe(first);
    const second = shownImageUrl(PNG_B);
    expect(second).not.toBe(first);
    expect(revoke).toHaveBeenCalledWith(first);
    expect(create).toHaveBeenCalledTimes(2);
    const blob = create.mock.calls[1][0] as Blob;
    expect(blob.type).toBe("image/png");
    expect(await blob.text()).toBe("second page bytes");
  });

  it("frees the blob when no image is shown", async () => {
    const { releaseShownImage, shownImageUrl } = await freshModule();
    const revoke = vi.spyOn(URL, "revokeObjectURL");
    const shown = shownImageUrl(PNG_A);
    releaseShownImage();
    expect(revoke).toHaveBeenCalledWith(shown);
    expect(shownImageUrl(PNG_A)).not.toBe(shown);
  });

  it.each([
    "data:image/png,not-base64",
    "data:image/png;base64,@@@",
    "data:image/png;base64,ch-1-1",
    "https://example.com/page.png",
    "",
  ])(
    "keeps %j as it is",
    async (url) => {
      const { shownImageUrl } = await freshModule();
      expect(shownImageUrl(url)).toBe(url);
    },
  );

  it("decodes into one kept buffer where the engine can, each blob holding its own image's bytes alone", async () => {
    const decodeInto = vi.fn(function (this: Uint8Array, text: string) {
      if (!/^[A-Za-z0-9+/]*={0,2}$/.test(text)) throw new SyntaxError("not base64");
      const bytes = Buffer.from(text, "base64");
      this.set(bytes);
      return { read: text.length, written: bytes.length };
    });
    Object.defineProperty(Uint8Array.prototype, "setFromBase64", { value: decodeInto, configurable: true });
    try {
      const { shownImageUrl } = await freshModule();
      const create = vi.spyOn(URL, "createObjectURL");
      const long = `data:image/png;base64,${btoa("a longer first page")}`;
      for (const url of [long, PNG_B, PNG_A]) expect(shownImageUrl(url)).toMatch(/^blob:/);
      expect(shownImageUrl("data:image/png;base64,@@@")).toBe("data:image/png;base64,@@@");
      const blobs = create.mock.calls.map(([blob]) => blob as Blob);
      expect(await Promise.all(blobs.map((blob) => blob.text()))).toEqual([
        "a longer first page",
        "second page bytes",
        "first page bytes",
      ]);
      expect(new Set(decodeInto.mock.contexts).size).toBe(1);
    } finally {
      delete (Uint8Array.prototype as { setFromBase64?: unknown }).setFromBase64;
    }
  });

  it("falls back to the data URL when the first blob URL fails to load, and uses data URLs from then on", async () => {
    const { pageImageUrlFailed, shownImageUrl } = await freshModule();
    shownImageUrl(PNG_A);
    expect(pageImageUrlFailed()).toBe(PNG_A);
    expect(shownImageUrl(PNG_B)).toBe(PNG_B);
  });

  it("keeps blob URLs, and no data URL, once one has loaded", async () => {
    const { pageImageLoaded, pageImageUrlFailed, shownImageUrl } = await freshModule();
    shownImageUrl(PNG_A);
    pageImageLoaded();
    expect(shownImageUrl(PNG_B)).toMatch(/^blob:/);
    expect(pageImageUrlFailed()).toBeNull();
    expect(shownImageUrl(PNG_A)).toMatch(/^blob:/);
  });
});
