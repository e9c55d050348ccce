// The page's static server (web/serve.mjs) on a small folder of its own:
// the types the browser needs (WebAssembly is compiled while it streams in
// only when served as application/wasm), and nothing outside the folder.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { serve } from "../../web/serve.mjs";

let root, site;

before(async () => {
  const base = fs.mkdtempSync(path.join(os.tmpdir(), "qvn-serve-"));
  root = path.join(base, "site");
  fs.mkdirSync(path.join(root, "emulators"), { recursive: true });
  for (const [name, text] of [
    ["index.html", "<!doctype html>"], ["intro.js", "//"], ["intro.css", "/**/"],
    ["INTRO.EXE", "MZ"], ["dosbox.conf", "[cpu]"], ["emulators/wdosbox.wasm", "\0asm"],
    ["emulators/LICENSE", "GPL"],
  ]) {
    fs.writeFileSync(path.join(root, name), text);
  }
  fs.writeFileSync(path.join(base, "secret.txt"), "outside");
  site = await serve(root);
});

after(() => {
  site?.server.close();
  fs.rmSync(path.dirname(root), { recursive: true, force: true });
});

// A raw request, so that the path reaches the server exactly as written.
function get(requestPath, method = "GET") {
  const { port } = new URL(site.url);
  return new Promise((resolve, reject) => {
    const socket = net.connect(Number(port), "127.0.0.1", () => {
      socket.write(`${method} ${requestPath} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`);
    });
    let reply = "";
    socket.on("data", (chunk) => { reply += chunk.toString("latin1"); });
    socket.on("end", () => {
      const [head, body] = reply.split("\r\n\r\n");
      const status = Number(head.split(" ")[1]);
      const type = /\r\ncontent-type: ([^\r]*)/i.exec(head)?.[1] ?? null;
      resolve({ status, type, body });
    });
    socket.on("error", reject);
  });
}

test("listens on 127.0.0.1 only", () => {
  assert.equal(site.server.address().address, "127.0.0.1");
  assert.match(site.url, /^http:\/\/127\.0\.0\.1:\d+\/$/);
});

test("serves the page's files with the types a browser needs", async () => {
  for (const [requestPath, type, body] of [
    ["/", "text/html; charset=utf-8", "<!doctype html>"],
    ["/intro.js", "text/javascript; charset=utf-8", "//"],
    ["/intro.css", "text/css; charset=utf-8", "/**/"],
    ["/emulators/wdosbox.wasm", "application/wasm", "\0asm"],
    ["/INTRO.EXE", "application/octet-stream", "MZ"],
    ["/dosbox.conf", "text/plain; charset=utf-8", "[cpu]"],
    ["/emulators/LICENSE", "text/plain; charset=utf-8", "GPL"],
    ["/intro.js?cache=1", "text/javascript; charset=utf-8", "//"],
  ]) {
    assert.deepEqual(await get(requestPath), { status: 200, type, body }, requestPath);
  }
  const head = await get("/intro.js", "HEAD");
  assert.equal(head.status, 200);
  assert.equal(head.body, "");
});

test("refuses what is not a file of the folder", async () => {
  for (const [requestPath, statuses] of [
    ["/missing.js", [404]],
    ["/emulators", [404]],
    ["/../secret.txt", [403, 404]],
    ["/%2e%2e/secret.txt", [403, 404]],
    ["/emulators/..%2f..%2fsecret.txt", [403, 404]],
    ["/%E0%A4%A", [400]],
  ]) {
    const reply = await get(requestPath);
    assert.ok(statuses.includes(reply.status), `${requestPath}: ${reply.status}`);
    assert.doesNotMatch(reply.body ?? "", /outside/, requestPath);
  }
  assert.equal((await get("/", "POST")).status, 405);
});
