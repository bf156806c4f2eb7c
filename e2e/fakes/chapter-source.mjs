// The web chapter source's API (MangaDex) on 127.0.0.1 for end-to-end tests, answering with
// the real JSON shapes, serving its own page images and recording every request path:
//   /at-home/server/{id}            {"result":"ok","baseUrl":...,"chapter":{"hash","data","dataSaver"}}
//   /chapter/{id}?includes[]=manga  {"result":"ok","response":"entity","data":{...,"relationships":[...]}}
//   /data/{hash}/{file}             the page images
//
//   const source = await startChapterSource([{ id, files: { "1.png": bytes } }]);
//   const app = await startApp({ mangadexApiBaseUrl: source.url });
//   ...; await source.close();
import http from "node:http";

export async function startChapterSource(chapters) {
  const requests = [];
  const byId = new Map(chapters.map((chapter) => [chapter.id, { hash: "c0ffee", ...chapter }]));
  const server = http.createServer((request, response) => {
    requests.push(request.url);
    const { pathname } = new URL(request.url, "http://127.0.0.1");
    const send = (status, type, body) => {
      response.writeHead(status, { "content-type": type });
      response.end(body);
    };
    const json = (value) => send(200, "application/json", JSON.stringify(value));
    let match;
    if ((match = pathname.match(/^\/at-home\/server\/([^/]+)$/)) && byId.has(match[1])) {
      const chapter = byId.get(match[1]);
      const files = Object.keys(chapter.files);
      return json({ result: "ok", baseUrl: url, chapter: { hash: chapter.hash, data: files, dataSaver: files } });
    }
    if ((match = pathname.match(/^\/chapter\/([^/]+)$/)) && byId.has(match[1])) {
      const chapter = byId.get(match[1]);
      return json({
        result: "ok",
        response: "entity",
        data: {
          id: chapter.id,
          type: "chapter",
          attributes: { chapter: chapter.number ?? "1", title: chapter.title ?? null, translatedLanguage: "en" },
          relationships: [{ id: "0a1b2c3d-0000-4000-8000-000000000002", type: "manga", attributes: { title: { en: chapter.manga ?? "Test Manga" } } }],
        },
      });
    }
    if ((match = pathname.match(/^\/data\/([^/]+)\/([^/]+)$/))) {
      for (const chapter of byId.values()) {
        if (chapter.hash === match[1] && chapter.files[match[2]]) return send(200, "image/png", chapter.files[match[2]]);
      }
    }
    send(404, "application/json", JSON.stringify({ result: "error", errors: [] }));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const url = `http://127.0.0.1:${server.address().port}`;
  return { url, requests, close: () => new Promise((resolve) => server.close(resolve)) };
}
