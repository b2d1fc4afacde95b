// The bridges in the real program, from its page to a local TLS server on the API host whose
// certificate only the compiled-in development CA vouches for: several MiB each way in binary,
// bodies at the inline bound and one byte over it each way, and a socket that carries its request
// header and reports the server's drop as a Close.
import { createHash } from "node:crypto";
import { readFileSync } from "node:fs";
import { createServer } from "node:https";
import { dirname, join } from "node:path";
import { apiHost, check, finish, probe, program, runProgram } from "./harness.mjs";

const devca = join(dirname(program), "devca");
const DOWNLOAD_BYTES = 12 * 1024 * 1024 + 5;
const UPLOAD_BYTES = 3 * 1024 * 1024 + 7;
const pattern = (size) => Buffer.from(Uint8Array.from({ length: size }, (_, i) => (i * 7 + (i >> 12)) & 0xff));
const sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");
// The bound below which bytes ride in the IPC message, as the shell and its bootstrap share it.
const INLINE_BYTES = Number(/kInlineIpcBytes = (\d+) \* 1024;/.exec(
    readFileSync(join(process.env.VELMOR_SOURCE_DIR, "src/platform/ipc_bytes.h"), "utf8"))[1]) * 1024;
const EDGE_SIZES = [INLINE_BYTES, INLINE_BYTES + 1];

const server = createServer({ cert: readFileSync(join(devca, "server.pem")), key: readFileSync(join(devca, "server.key")) });
server.on("request", (request, response) => {
    const download = /^\/v1\/download(?:\?n=(\d+))?$/.exec(request.url);
    if (download) {
        response.writeHead(200, { "Content-Type": "application/octet-stream" });
        response.end(pattern(download[1] === undefined ? DOWNLOAD_BYTES : Number(download[1])));
        return;
    }
    if (request.url !== "/v1/upload") {
        // Signed out: the start page stays where it is while the probe runs.
        response.writeHead(401, { "Content-Type": "application/json" });
        response.end(JSON.stringify({ error: { code: "unauthorized", message: "signed out" } }));
        return;
    }
    const parts = [];
    request.on("data", (part) => parts.push(part));
    request.on("end", () => {
        const body = Buffer.concat(parts);
        response.writeHead(200, { "Content-Type": "application/json" });
        response.end(JSON.stringify({ size: body.length, sha256: sha256(body) }));
    });
});

// Just enough of a WebSocket server: the handshake, one text frame out, and a drop on request.
const sockets = { authorization: null, dropped: false };
server.on("upgrade", (request, socket) => {
    sockets.authorization = request.headers.authorization ?? null;
    const accept = createHash("sha1")
        .update(request.headers["sec-websocket-key"] + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11")
        .digest("base64");
    socket.write(`HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ${accept}\r\n\r\n`);
    const text = Buffer.from("hello " + sockets.authorization);
    socket.write(Buffer.concat([Buffer.from([0x81, text.length]), text]));
    socket.on("data", (frame) => {
        const length = frame[1] & 0x7f;
        const mask = frame.subarray(2, 6);
        const payload = Buffer.from(frame.subarray(6, 6 + length).map((byte, i) => byte ^ mask[i % 4])).toString();
        if (payload === "drop") {
            sockets.dropped = true;
            socket.destroy();
        }
    });
});
// The API host of development builds; another local run may hold it for a while.
for (let attempt = 1; ; attempt++) {
    const listening = await new Promise((resolve, reject) => {
        server.once("error", (error) => (error.code === "EADDRINUSE" && attempt < 60 ? resolve(false) : reject(error)));
        server.listen(Number(new URL(`https://${apiHost}`).port || 443), "127.0.0.1", () => resolve(true));
    });
    if (listening) break;
    await new Promise((resolve) => setTimeout(resolve, 1000));
}

const bridgeProbe = probe(`
  const shell = window.__SHELL__;
  const hex = async (bytes) => [...new Uint8Array(await crypto.subtle.digest("SHA-256", bytes))]
    .map((b) => b.toString(16).padStart(2, "0")).join("");
  const out = {};
  async function fetchAll(method, url, body) {
    const rid = await shell.invoke("plugin:http|fetch",
      { clientConfig: { method, url, headers: [["Accept", "*/*"]], data: null } }, body);
    const head = await shell.invoke("plugin:http|fetch_send", { rid });
    const parts = [];
    let total = 0, reads = 0;
    for (;;) {
      const chunk = await shell.invoke("plugin:http|fetch_read_body", { rid: head.rid });
      reads++;
      const bytes = new Uint8Array(chunk.data);
      parts.push(bytes);
      total += bytes.length;
      if (chunk.done) break;
    }
    const all = new Uint8Array(total);
    let at = 0;
    for (const part of parts) { all.set(part, at); at += part.length; }
    return { status: head.status, body: all, reads, isBuffer: Object.prototype.toString.call(parts[0].buffer) };
  }
  out.step = "download";
  try {
  const download = await fetchAll("GET", "https://${apiHost}/v1/download");
  out.download = { status: download.status, size: download.body.length, sha256: await hex(download.body), reads: download.reads, isBuffer: download.isBuffer };
  const upload = new Uint8Array(${UPLOAD_BYTES});
  for (let i = 0; i < upload.length; i++) upload[i] = (i * 7 + (i >> 12)) & 0xff;
  out.step = "upload";
  const echoed = await fetchAll("POST", "https://${apiHost}/v1/upload", upload);
  out.upload = JSON.parse(new TextDecoder().decode(echoed.body));
  out.step = "edges";
  out.edges = [];
  for (const size of ${JSON.stringify(EDGE_SIZES)}) {
    const down = await fetchAll("GET", "https://${apiHost}/v1/download?n=" + size);
    const up = await fetchAll("POST", "https://${apiHost}/v1/upload", upload.subarray(0, size));
    out.edges.push({ size, down: { size: down.body.length, sha256: await hex(down.body) },
      up: JSON.parse(new TextDecoder().decode(up.body)) });
  }

  out.step = "socket";
  const messages = [];
  let closed;
  const gotClose = new Promise((resolve) => (closed = resolve));
  const onMessage = shell.transformCallback((message) => {
    messages.push(message);
    if (message.type === "Close") closed();
  });
  const id = await shell.invoke("plugin:websocket|connect", {
    url: "wss://${apiHost}/v1/realtime", onMessage, config: { headers: [["Authorization", "Bearer page-token"]] } });
  while (messages.length === 0) await new Promise((r) => setTimeout(r, 20));
  await shell.invoke("plugin:websocket|send", { id, message: { type: "Text", data: "drop" } });
  await Promise.race([gotClose, new Promise((r) => setTimeout(r, 10000))]);
  out.messages = messages;
  out.step = "done";
  } catch (error) { out.error = String(error); }
  return out;
`);

try {
    const run = await runProgram({
        probeScript: bridgeProbe,
        args: ["--hidden"],
        until: (report) => new URL(report.url).pathname === "/index.html",
    });
    const v = run.report.value ?? {};
    check(run.report.error === undefined && v.step === "done", "the probe ran", run.report.error ?? v);
    const expected = pattern(DOWNLOAD_BYTES);
    check(v.download?.status === 200 && v.download?.size === DOWNLOAD_BYTES, "the download arrives whole", v.download);
    check(v.download?.sha256 === sha256(expected), "the download arrives intact", v.download);
    check(v.download?.reads >= 2 && v.download?.isBuffer === "[object ArrayBuffer]", "it streams in ArrayBuffer chunks", v.download);
    check(v.upload?.size === UPLOAD_BYTES && v.upload?.sha256 === sha256(pattern(UPLOAD_BYTES)), "the upload arrives intact", v.upload);
    for (const size of EDGE_SIZES) {
        const edge = v.edges?.find((entry) => entry.size === size);
        const expected = { size, sha256: sha256(pattern(size)) };
        check(edge?.down?.size === size && edge.down.sha256 === expected.sha256, `a response body of ${size} bytes arrives byte for byte`, edge);
        check(edge?.up?.size === size && edge.up.sha256 === expected.sha256, `a request body of ${size} bytes arrives byte for byte`, edge);
    }
    check(sockets.authorization === "Bearer page-token", "the socket's request header reaches the server", sockets.authorization);
    check(v.messages?.[0]?.type === "Text" && v.messages?.[0]?.data === "hello Bearer page-token", "the page gets the server's text", v.messages);
    const last = v.messages?.at(-1);
    check(sockets.dropped && v.messages?.length === 2 && last?.type === "Close" && last?.data === null,
        "a dropped connection reaches the page as a Close", v.messages);
} finally {
    server.close();
}
finish();
