// Translation by an outside agent: the chapter prepared, the agent prompt file followed as an
// agent would (its folders, compact files in, compact files out), the chapter rendered from
// them, and the result in the reader. These commands have no control in the window: the test
// calls them through the bridge and checks the reader.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { startGemini } from "../fakes/gemini.mjs";
import { makeUserFolders } from "../harness.mjs";
import {
  chipStatuses,
  click,
  generatePages,
  openInReader,
  pageFiles,
  readChapter,
  readerImages,
  waitForPageShown,
  startWithGemini,
} from "../scenario.mjs";

// A path the prompt names on its "- name: path" line.
function promptPath(prompt, name) {
  const line = prompt.split("\n").find((entry) => entry.startsWith(`- ${name}: `));
  assert.ok(line, `the prompt names ${name}`);
  return line.slice(name.length + 4);
}

// What the agent writes for one page: every "id: text" line of the compact OCR file answered.
function agentTranslation(compactOcr) {
  const lines = compactOcr.split("\n").filter((line) => /^b\d+: /.test(line));
  assert.ok(lines.length > 0, compactOcr);
  return `# page by the agent\n${lines.map((line) => line.replace(/^(b\d+): .*$/, "$1: Agent $1")).join("\n")}\n`;
}

test("the manual workflow: prepare, the agent prompt, compact translations written outside, render all, the reader", async () => {
  const gemini = await startGemini();
  const folders = makeUserFolders();
  const pages = generatePages(folders.root, ["english", "dark_panel"]);
  const app = await startWithGemini(gemini, { folders });
  try {
    const uploaded = await app.invoke("upload_files", { mangaTitle: "By Hand", chapterTitle: "One", filePaths: pages, targetLanguage: "Thai" });
    const id = uploaded.chapter_id;

    const prepared = await app.invoke("prepare_manual_chapter", { chapterId: id, targetLanguage: "Thai" });
    assert.equal(prepared.chapter.status, "manual_ready");
    assert.equal(readChapter(folders, id).status, "manual_ready");
    const agent = await app.invoke("create_agent_prompt", { chapterId: id, targetLanguage: "Thai" });
    const prompt = fs.readFileSync(agent.prompt_path, "utf8");
    assert.equal(prompt, agent.prompt);
    const ocrDir = promptPath(prompt, "ocr_compact_dir");
    const outDir = promptPath(prompt, "compact_translation_output_dir");
    assert.equal(ocrDir, path.dirname(pageFiles(folders, id, 0).compactOcr));
    assert.equal(outDir, path.dirname(pageFiles(folders, id, 0).compactTranslation));
    const compactFiles = fs.readdirSync(ocrDir).sort();
    assert.deepEqual(compactFiles, ["page_001.txt", "page_002.txt"]);

    // The agent has done page 1 only: render all renders it and names page 2 as missing.
    fs.mkdirSync(outDir, { recursive: true });
    fs.writeFileSync(path.join(outDir, "page_001.txt"), agentTranslation(fs.readFileSync(path.join(ocrDir, "page_001.txt"), "utf8")));
    const partial = await app.invoke("render_manual_translations", { chapterId: id });
    assert.equal(partial.rendered_pages, 1);
    assert.deepEqual(partial.missing_pages, [2]);
    fs.writeFileSync(path.join(outDir, "page_002.txt"), agentTranslation(fs.readFileSync(path.join(ocrDir, "page_002.txt"), "utf8")));
    const all = await app.invoke("render_manual_translations", { chapterId: id });
    assert.equal(all.rendered_pages, 2);
    assert.deepEqual(all.missing_pages, []);
    assert.equal(gemini.requests.length, 0, "no AI request");

    const record = readChapter(folders, id);
    assert.deepEqual(record.pages.map((page) => page.status), ["rendered", "rendered"]);
    for (const index of [0, 1]) {
      const files = pageFiles(folders, id, index);
      assert.ok(fs.existsSync(files.rendered));
      const translation = JSON.parse(fs.readFileSync(files.translation, "utf8"));
      assert.ok(translation.translations.length > 0);
      for (const entry of translation.translations) assert.equal(entry.translated_text, `Agent ${entry.id}`);
    }

    await openInReader(app, id);
    assert.deepEqual(await chipStatuses(app), ["rendered", "rendered"]);
    // The reader opens the chapter at its current page; the arrow leads to the other one.
    const first = readChapter(folders, id).current_page ?? 0;
    const second = 1 - first;
    await waitForPageShown(app, first);
    for (const index of [first, second]) {
      if (index === second) await click(app, `[data-action="${second > first ? "next" : "prev"}-page"]`);
      await waitForPageShown(app, index);
      const images = await readerImages(app, id, index);
      assert.equal(images.shown, images.translated);
      assert.notEqual(images.translated, images.source);
    }
  } finally {
    await app.quit();
    await gemini.close();
  }
});
