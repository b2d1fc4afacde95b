import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, beforeEach, describe, test } from "node:test";
import { startService } from "../src/server.ts";
import { useService } from "./helpers.ts";

const { call, url } = useService();
const dir = mkdtempSync(join(tmpdir(), "velmor-updates-"));
after(() => rmSync(dir, { recursive: true, force: true }));
const file = join(dir, "velmor-0.1.14");
const content = Buffer.alloc(256 * 1024, 7);
writeFileSync(file, content);

const manifestPath = "/v1/updates/desktop/linux/x86_64/0.1.13";
const publish = (extra: Record<string, unknown> = {}) =>
  call("POST", "/test/updates", { version: "0.1.14", notes: "Fixes", path: file, signature: "c2ln", ...extra });

beforeEach(() => call("DELETE", "/test/updates"));

describe("the manifest", () => {
  test("nothing published is 204, for any platform", async () => {
    assert.equal((await call("GET", manifestPath)).status, 204);
    await publish({ arch: "aarch64" });
    assert.equal((await call("GET", manifestPath)).status, 204);
    assert.equal((await call("GET", "/v1/updates/desktop/windows/x86_64/0.1.13")).status, 204);
  });

  test("a published release names its file on this service", async () => {
    await publish();
    const answer = await call("GET", manifestPath);
    assert.equal(answer.status, 200);
    const host = new URL(url()).host;
    assert.deepEqual(
      { ...answer.body, pub_date: typeof answer.body.pub_date },
      { version: "0.1.14", notes: "Fixes", pub_date: "string", url: `http://${host}/v1/updates/files/velmor-0.1.14`, signature: "c2ln" },
    );
  });

  test("bad releases are refused", async () => {
    for (const body of [
      { path: file, signature: "s" },
      { version: "0.1.14", path: join(dir, "missing"), signature: "s" },
      { version: "0.1.14", path: file },
      { version: "0.1.14", path: file, signature: "s", fileName: "../x" },
      { version: "0.1.14", path: file, signature: "s", bytesPerSecond: 0 },
    ]) {
      assert.equal((await call("POST", "/test/updates", body)).status, 400, JSON.stringify(body));
    }
  });
});

describe("the file", () => {
  test("with and without Content-Length", async () => {
    await publish();
    const sized = await fetch(`${url()}/v1/updates/files/velmor-0.1.14`);
    assert.equal(sized.headers.get("content-length"), String(content.length));
    assert.deepEqual(Buffer.from(await sized.arrayBuffer()), content);

    await publish({ omitContentLength: true });
    const unsized = await fetch(`${url()}/v1/updates/files/velmor-0.1.14`);
    assert.equal(unsized.headers.get("content-length"), null);
    assert.deepEqual(Buffer.from(await unsized.arrayBuffer()), content);
    assert.equal((await call("GET", "/v1/updates/files/other")).status, 404);
  });

  test("throttled to the given rate", async () => {
    await publish({ bytesPerSecond: 256 * 1024 });
    const started = Date.now();
    const answer = await fetch(`${url()}/v1/updates/files/velmor-0.1.14`);
    assert.equal((await answer.arrayBuffer()).byteLength, content.length);
    assert.ok(Date.now() - started >= 600, "four 64 KiB chunks at 256 KiB/s take three quarters of a second");
  });
});

test("a release directory for local runs", async () => {
  const releases = mkdtempSync(join(tmpdir(), "velmor-release-"));
  writeFileSync(join(releases, "velmor-0.1.14"), content);
  writeFileSync(join(releases, "velmor-0.1.14.sig"), "signature file");
  writeFileSync(join(releases, "release.json"), JSON.stringify({ version: "0.1.14", file: "velmor-0.1.14" }));
  const service = await startService({ host: "127.0.0.1", port: 0, testControls: false, updatesDir: releases });
  try {
    const manifest = (await (await fetch(`${service.url}${manifestPath}`)).json()) as Record<string, string>;
    assert.equal(manifest.version, "0.1.14");
    assert.equal(manifest.notes, "");
    assert.equal(Buffer.from(manifest.signature!, "base64").toString(), "signature file");
    assert.deepEqual(Buffer.from(await (await fetch(manifest.url!)).arrayBuffer()), content);
  } finally {
    await service.close();
    rmSync(releases, { recursive: true, force: true });
  }
});
