// A tiny API host on 127.0.0.1 for the fake shell's own tests: echo routes, redirects, and a
// WebSocket route that greets and echoes text frames (just enough of RFC 6455 for that).
import { createHash } from "node:crypto";
import { createServer } from "node:http";
import type { AddressInfo, Socket } from "node:net";

export interface LoopbackApi {
  base: string;
  close(): Promise<void>;
}

function textFrame(text: string): Buffer {
  const payload = Buffer.from(text, "utf8");
  if (payload.length > 125) throw new Error("loopback frames are short");
  return Buffer.concat([Buffer.from([0x81, payload.length]), payload]);
}

/** The payload of each complete masked client frame in the buffer: [opcode, bytes]. */
function clientFrames(data: Buffer): Array<[number, Buffer]> {
  const frames: Array<[number, Buffer]> = [];
  let at = 0;
  while (at + 6 <= data.length) {
    const opcode = (data[at] ?? 0) & 0x0f;
    const length = (data[at + 1] ?? 0) & 0x7f;
    const mask = data.subarray(at + 2, at + 6);
    const payload = Buffer.from(data.subarray(at + 6, at + 6 + length));
    for (let i = 0; i < payload.length; i += 1) payload[i] = (payload[i] ?? 0) ^ (mask[i % 4] ?? 0);
    frames.push([opcode, payload]);
    at += 6 + length;
  }
  return frames;
}

export async function startLoopbackApi(): Promise<LoopbackApi> {
  const sockets = new Set<Socket>();
  const server = createServer(async (request, response) => {
    const chunks: Buffer[] = [];
    for await (const chunk of request) chunks.push(chunk as Buffer);
    const url = new URL(request.url ?? "/", "http://127.0.0.1");
    if (url.pathname === "/v1/echo") {
      response.writeHead(200, { "Content-Type": "application/json", "X-Echo": "yes" });
      response.end(JSON.stringify({ method: request.method, authorization: request.headers.authorization ?? null, body: Buffer.concat(chunks).toString("utf8") }));
    } else if (url.pathname === "/v1/bytes") {
      response.writeHead(200, { "Content-Type": "application/octet-stream" }).end(Buffer.concat(chunks));
    } else if (url.pathname === "/v1/redirect-here") {
      response.writeHead(302, { Location: "/v1/echo" }).end();
    } else if (url.pathname === "/v1/redirect-away") {
      response.writeHead(302, { Location: "http://127.0.0.2:9/v1/echo" }).end();
    } else {
      response.writeHead(404).end();
    }
  });
  server.on("upgrade", (request, socket: Socket) => {
    sockets.add(socket);
    const accept = createHash("sha1")
      .update(`${request.headers["sec-websocket-key"]}258EAFA5-E914-47DA-95CA-C5AB0DC85B11`)
      .digest("base64");
    socket.write(`HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ${accept}\r\n\r\n`);
    socket.write(textFrame(`hello ${request.headers.authorization ?? "nobody"}`));
    socket.on("data", (data: Buffer) => {
      for (const [opcode, payload] of clientFrames(data)) {
        if (opcode === 0x1) socket.write(textFrame(`echo ${payload.toString("utf8")}`));
        if (opcode === 0x8) socket.end(Buffer.concat([Buffer.from([0x88, payload.length]), payload]));
      }
    });
    socket.on("close", () => sockets.delete(socket));
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as AddressInfo;
  return {
    base: `http://127.0.0.1:${port}`,
    close: () =>
      new Promise((resolve) => {
        for (const socket of sockets) socket.destroy();
        server.close(() => resolve());
      }),
  };
}
