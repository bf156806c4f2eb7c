import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { describe, expect, it } from "vitest";

const SRC = resolve(import.meta.dirname, "../../src");

/** Folders and top files from the bottom up: a module imports only from its own layer or below. */
const LAYERS: string[][] = [
  ["bridge.ts", "i18n"],
  ["core"],
  ["settings"],
  ["reader", "library", "vision", "manual"],
  ["registry.ts", "start.ts", "app_controls.ts", "main.ts"],
];

function layerOf(path: string): number {
  const top = relative(SRC, path).split("/")[0];
  return LAYERS.findIndex((layer) => layer.includes(top));
}

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    return entry.isDirectory() ? sourceFiles(path) : path.endsWith(".ts") ? [path] : [];
  });
}

describe("module layers", () => {
  it("every source file has a layer and imports nothing from a higher one", () => {
    const files = sourceFiles(SRC);
    expect(files.filter((file) => layerOf(file) < 0).map((file) => relative(SRC, file))).toEqual([]);
    const upward: string[] = [];
    for (const file of files) {
      for (const [, spec] of readFileSync(file, "utf8").matchAll(/from\s+"(\.{1,2}\/[^"]+)"/g)) {
        const target = resolve(dirname(file), spec);
        if (layerOf(target) > layerOf(file)) upward.push(`${relative(SRC, file)} -> ${relative(SRC, target)}`);
      }
    }
    expect(files.length).toBeGreaterThan(50);
    expect(upward).toEqual([]);
  });
});
