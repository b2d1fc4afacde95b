import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { Pages } from "../src/pages.ts";
import { useService } from "./helpers.ts";

const dist = mkdtempSync(join(tmpdir(), "velmor-pages-"));
const inline = "window.started=1";
writeFileSync(join(dist, "index.html"), `<html><script>${inline}</script><body>start</body></html>`);
mkdirSync(join(dist, "chats"));
writeFileSync(join(dist, "chats", "index.html"), "<html><body>chats</body></html>");
writeFileSync(join(dist, "404.html"), "<html><body>missing</body></html>");
mkdirSync(join(dist, "assets"));
writeFileSync(join(dist, "assets", "app.js"), "console.log(1)");

const hash = (text: string) => `'sha256-${createHash("sha256").update(text).digest("base64")}'`;

const { url } = useService({ pages: new Pages(dist, "web.example.test") });

test("pages follow the shell's request-path chain", async () => {
  const cases = [
    ["/", "start"],
    ["/chats/", "chats"],
    ["/chats", "chats"],
    ["/404", "missing"],
    ["/no/such/page", "start"],
    ["/%2e%2e/%2e%2e/etc/passwd", "start"],
  ];
  for (const [path, marker] of cases) {
    const response = await fetch(url() + path);
    assert.equal(response.status, 200, path);
    assert.match(await response.text(), new RegExp(marker!), path);
  }
});

test("HTML carries the page security policy with the script hashes; other files do not", async () => {
  const page = await fetch(url() + "/");
  const policy = page.headers.get("content-security-policy") ?? "";
  const directives = new Map(policy.split("; ").map((d) => [d.slice(0, d.indexOf(" ")), d.slice(d.indexOf(" ") + 1)]));
  assert.equal(directives.get("script-src"), `'self' 'wasm-unsafe-eval' ${hash("console.log(1)")} ${hash(inline)}`);
  assert.equal(directives.get("connect-src"), "'self' ipc: http://ipc.invalid");
  assert.equal(directives.get("img-src"), "'self' blob: data: https://web.example.test");

  const script = await fetch(url() + "/assets/app.js");
  assert.equal(script.headers.get("content-type"), "text/javascript; charset=utf-8");
  assert.equal(script.headers.get("content-security-policy"), null);
});

test("API paths never fall back to a page", async () => {
  const response = await fetch(url() + "/v1/unknown");
  assert.equal(response.status, 404);
  assert.equal(((await response.json()) as { error: { code: string } }).error.code, "not_found");
});
