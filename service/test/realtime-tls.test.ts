import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { once } from "node:events";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { request } from "node:https";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, test } from "node:test";
import { WebSocket } from "ws";
import { useService } from "./helpers.ts";

// A throwaway self-signed certificate for 127.0.0.1, made with the system's openssl.
const dir = mkdtempSync(join(tmpdir(), "velmor-realtime-tls-"));
execFileSync("openssl", [
  "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1",
  "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
  "-keyout", join(dir, "key.pem"), "-out", join(dir, "cert.pem"),
], { stdio: "ignore" });
const cert = readFileSync(join(dir, "cert.pem"), "utf8");
const key = readFileSync(join(dir, "key.pem"), "utf8");
after(() => rmSync(dir, { recursive: true, force: true }));

const service = useService({ tls: { cert, key } });

async function post(path: string, body: unknown): Promise<any> {
  const sent = request(new URL(path, service.url()), { method: "POST", ca: cert, headers: { "Content-Type": "application/json" } });
  sent.end(JSON.stringify(body));
  const [response] = await once(sent, "response");
  let text = "";
  for await (const chunk of response) text += chunk;
  return JSON.parse(text);
}

test("the socket opens over the service's TLS server (wss) and refuses a bad token there with 401", async () => {
  const { session } = await post("/test/accounts", { username: "alice" });
  const url = `${service.url().replace(/^https/, "wss")}/v1/realtime`;
  const refused = new WebSocket(url, { ca: cert, headers: { Authorization: "Bearer wrong" } });
  const [, response] = await once(refused, "unexpected-response");
  assert.equal(response.statusCode, 401);
  response.resume();

  const socket = new WebSocket(url, { ca: cert, headers: { Authorization: `Bearer ${session.accessToken}` } });
  await once(socket, "open");
  const frame = once(socket, "message");
  assert.deepEqual(await post("/test/realtime/official", {}), { sent: 1 });
  assert.deepEqual(JSON.parse(String((await frame)[0])), { type: "official" });
  socket.close();
});
