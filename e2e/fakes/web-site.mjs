// A web site on 127.0.0.1 for the web-import tests: fixed responses by path and a record of
// every requested path.
//
//   const site = await startWebSite({ "/read/ch1": { type: "text/html", body: "<img src=1.png>" } });
//   site.url("/read/ch1"); site.requests; await site.close();
import http from "node:http";

export async function startWebSite(routes) {
  const requests = [];
  const server = http.createServer((request, response) => {
    requests.push(request.url);
    const route = routes[new URL(request.url, "http://127.0.0.1").pathname];
    response.writeHead(route ? 200 : 404, { "content-type": route?.type ?? "text/plain" });
    response.end(route?.body ?? "not found");
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  return { url: (path) => base + path, requests, close: () => new Promise((resolve) => server.close(resolve)) };
}
