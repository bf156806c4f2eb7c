// Gemini's generateContent API on 127.0.0.1 for end-to-end tests. By default it answers every
// "bNNN: text" line of the prompt with "bNNN: [Target] text" (Target from the prompt's
// "Target language:" line); a request that carries an image (the vision fix) gets
// "bNNN: Vision {Target} bNNN" for each selected id instead. Every request is recorded.
//
//   const gemini = await startGemini();
//   gemini.answer = (request, n) => n % 3 === 0 ? errorReply(503, "overloaded") : undefined;
//   await app.invoke("save_settings", { settings: { ..., apiBaseUrl: gemini.baseUrl } });
//
// `answer(request, n)` (n counts from 1) may return a reply ({status, body, headers?}), a
// promise of one, or undefined for the default echo. `delayMs` holds every reply back that
// long, as the real service does when it thinks (30 s or more for a page).
import http from "node:http";

const BLOCK_LINE = /^(b\d+): (.*)$/;

function promptParts(body) {
  return (body?.contents ?? []).flatMap((content) => content.parts ?? []);
}

export function promptText(body) {
  return promptParts(body)
    .filter((part) => typeof part.text === "string")
    .map((part) => part.text)
    .join("\n");
}

export function hasImage(body) {
  return promptParts(body).some((part) => part.inlineData ?? part.inline_data);
}

// The echo answer; `mark` (default "[Target]") leads each translated text.
export function echoAnswer(body, mark) {
  const lines = promptText(body).split("\n");
  const target = lines.find((line) => line.startsWith("Target language: "))?.slice(17) || "echo";
  const vision = hasImage(body);
  const answers = [];
  for (const line of lines) {
    const match = line.match(BLOCK_LINE);
    if (match) answers.push(`${match[1]}: ${vision ? `Vision ${target} ${match[1]}` : `${mark ?? `[${target}]`} ${match[2]}`}`);
  }
  return answers.join("\n");
}

export function textReply(text) {
  return {
    status: 200,
    body: {
      candidates: [{ content: { parts: [{ text }], role: "model" }, finishReason: "STOP" }],
      usageMetadata: { promptTokenCount: 100, candidatesTokenCount: 20, totalTokenCount: 120 },
      modelVersion: "fake-gemini",
    },
  };
}

export function errorReply(status, message, statusText = "UNAVAILABLE", headers = {}) {
  return { status, body: { error: { code: status, message, status: statusText } }, headers };
}

export async function startGemini() {
  const fake = {
    requests: [],
    answer: () => undefined,
    delayMs: 0,
    error: errorReply,
  };
  const server = http.createServer((request, response) => {
    let raw = "";
    request.setEncoding("utf8");
    request.on("data", (chunk) => (raw += chunk));
    request.on("end", async () => {
      let body = null;
      try {
        body = JSON.parse(raw);
      } catch {}
      const recorded = { path: request.url, apiKey: request.headers["x-goog-api-key"], body };
      fake.requests.push(recorded);
      const reply = (await fake.answer(recorded, fake.requests.length)) ?? textReply(echoAnswer(body));
      if (fake.delayMs > 0) await new Promise((resolve) => setTimeout(resolve, fake.delayMs));
      if (response.destroyed) return;
      response.writeHead(reply.status, { "content-type": "application/json; charset=utf-8", ...reply.headers });
      response.end(JSON.stringify(reply.body));
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  fake.url = `http://127.0.0.1:${server.address().port}`;
  fake.baseUrl = `${fake.url}/v1beta`;
  fake.close = () => {
    server.closeAllConnections();
    return new Promise((resolve) => server.close(resolve));
  };
  return fake;
}
