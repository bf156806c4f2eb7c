// The built dist/ as the shell compiles it in: the page names its script and style sheet by a
// hash of their content, and those two are the only files under assets/.

import { existsSync, readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";

const DIST = join(import.meta.dirname, "../../dist");

describe("bundle file names", () => {
  it("the page loads a hashed script and style sheet, the only files under assets/", () => {
    const page = readFileSync(join(DIST, "index.html"), "utf8");
    const script = /<script type="module"[^>]* src="([^"]+)"/.exec(page)?.[1];
    const style = /<link rel="stylesheet"[^>]* href="([^"]+)"/.exec(page)?.[1];
    expect(script).toMatch(/^\/assets\/index-[\w-]{8,}\.js$/);
    expect(style).toMatch(/^\/assets\/index-[\w-]{8,}\.css$/);
    for (const file of [script!, style!]) expect(existsSync(join(DIST, file))).toBe(true);
    expect(readdirSync(join(DIST, "assets")).map((name) => `/assets/${name}`).sort()).toEqual([script, style].sort());
  });
});
