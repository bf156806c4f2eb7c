import { describe, expect, it, vi } from "vitest";
import { pageImageUrl, pageImageUrlFailed } from "../../src/reader/page_image_url";

const PNG_A = `data:image/png;base64,${btoa("first page bytes")}`;
const PNG_B = `data:image/png;base64,${btoa("second page bytes")}`;

describe("pageImageUrl", () => {
  it("makes one blob URL per image with the image's bytes and type, and frees the one before", async () => {
    const revoke = vi.spyOn(URL, "revokeObjectURL");
    const create = vi.spyOn(URL, "createObjectURL");
    const first = pageImageUrl(PNG_A);
    expect(first).toMatch(/^blob:/);
    expect(pageImageUrl(PNG_A)).toBe(first);
    const second = pageImageUrl(PNG_B);
    expect(second).not.toBe(first);
    expect(revoke).toHaveBeenCalledWith(first);
    expect(create).toHaveBeenCalledTimes(2);
    const blob = create.mock.calls[1][0] as Blob;
    expect(blob.type).toBe("image/png");
    expect(await blob.text()).toBe("second page bytes");
  });

  it("frees the blob when no image is shown", () => {
    const revoke = vi.spyOn(URL, "revokeObjectURL");
    const shown = pageImageUrl(PNG_A);
    expect(pageImageUrl(null)).toBe("");
    expect(revoke).toHaveBeenCalledWith(shown);
    expect(pageImageUrl(PNG_A)).not.toBe(shown);
  });

  it.each(["data:image/png,not-base64", "data:image/png;base64,@@@", "https://example.com/page.png", ""])(
    "keeps %j as it is",
    (url) => {
      expect(pageImageUrl(url)).toBe(url);
    },
  );

  it("uses data URLs once a blob URL failed to load", () => {
    pageImageUrlFailed();
    expect(pageImageUrl(PNG_A)).toBe(PNG_A);
  });
});
