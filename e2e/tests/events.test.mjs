// Progress events from a page command reach the page before the command's reply.
import assert from "node:assert/strict";
import path from "node:path";
import { test } from "node:test";
import { repoRoot, startApp } from "../harness.mjs";

const samplePage = path.join(repoRoot, "tests/fixtures/stand_in_frontend/manual/get-api-key/1.png");

test("a page command's progress events reach the page, each before the reply", async () => {
  const app = await startApp();
  try {
    const chapter = await app.invoke("upload_files", {
      mangaTitle: "Events",
      chapterTitle: "One",
      filePaths: [samplePage],
      targetLanguage: "Thai",
    });
    const log = await app.driver.executeAsyncScript(
      `const [chapterId, done] = arguments;
       const log = [];
       const dispatch = window.__panelwrightEvent;
       window.__panelwrightEvent = (name, payload) => {
         log.push({ name, chapterId: payload.chapterId, stage: payload.stage });
         dispatch?.(name, payload);
       };
       window.webkit.messageHandlers.ipc
         .postMessage({ cmd: "process_page", args: { chapterId, pageIndex: 0, targetLanguage: "Thai" } })
         .then((reply) => log.push({ reply: reply.message }), (error) => log.push({ error: String(error?.message ?? error) }))
         .then(() => done(log));`,
      chapter.chapter_id,
    );
    const reply = log.at(-1);
    assert.ok(reply.reply !== undefined, `the command replied: ${JSON.stringify(reply)}`);
    const events = log.slice(0, -1);
    assert.ok(events.length >= 2, JSON.stringify(log));
    assert.deepEqual(events[0], { name: "task-progress", chapterId: chapter.chapter_id, stage: "ocr" });
    assert.ok(events.every((event) => event.name === "task-progress" && event.chapterId === chapter.chapter_id));
    assert.ok(["done", "error"].includes(events.at(-1).stage), JSON.stringify(log));
  } finally {
    await app.quit();
  }
});
