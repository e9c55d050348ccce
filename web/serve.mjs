// A static file server for the assembled page, bound to 127.0.0.1 only.
//   node web/serve.mjs DIR [--port N]     (port 0 or none: a free one)
// Prints the page's address on its first line of output. Also imported by the
// browser tests, which start it on a free port.
import http from "node:http";
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";

const kHost = "127.0.0.1";
const kTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".conf": "text/plain; charset=utf-8",
  ".png": "image/png",
  ".exe": "application/octet-stream",
};

function contentType(file) {
  const extension = path.extname(file).toLowerCase();
  return kTypes[extension] ?? (extension === "" ? "text/plain; charset=utf-8" : "application/octet-stream");
}

// Resolves when the server listens; gives the server and the page's address.
export function serve(root, port = 0) {
  const rootDir = path.resolve(root);
  const server = http.createServer((request, response) => {
    if (request.method !== "GET" && request.method !== "HEAD") {
      response.writeHead(405, { Allow: "GET, HEAD" }).end();
      return;
    }
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, "http://" + kHost).pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    if (name.endsWith("/")) name += "index.html";
    const file = path.join(rootDir, path.normalize(name));
    if (file !== rootDir && !file.startsWith(rootDir + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.stat(file, (error, stats) => {
      if (error || !stats.isFile()) {
        response.writeHead(404, { "Content-Type": "text/plain; charset=utf-8" }).end("Not found\n");
        return;
      }
      response.writeHead(200, {
        "Content-Type": contentType(file),
        "Content-Length": stats.size,
        "Cache-Control": "no-cache",
      });
      if (request.method === "HEAD") {
        response.end();
      } else {
        fs.createReadStream(file).pipe(response);
      }
    });
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, kHost, () => {
      server.off("error", reject);
      resolve({ server, url: `http://${kHost}:${server.address().port}/` });
    });
  });
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? "").href) {
  const args = process.argv.slice(2);
  let root = null;
  let port = 0;
  for (let i = 0; i < args.length; i++) {
    if (args[i] === "--port" && i + 1 < args.length) {
      port = Number(args[++i]);
    } else if (root === null && !args[i].startsWith("-")) {
      root = args[i];
    } else {
      root = null;
      break;
    }
  }
  if (root === null || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error("usage: node serve.mjs DIR [--port N]");
    process.exit(2);
  }
  if (!fs.existsSync(path.join(root, "index.html"))) {
    console.error(`${root}: no index.html`);
    process.exit(1);
  }
  const { url } = await serve(root, port).catch((error) => {
    console.error(`cannot listen on ${kHost}:${port}: ${error.message}`);
    process.exit(1);
  });
  console.log(url);
  console.log("Serving " + path.resolve(root) + " (Ctrl-C stops)");
}
