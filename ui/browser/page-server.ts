// Serves built pages on a loopback port the way the shell's asset scheme does: the same lookup
// chain and, on HTML pages, the same page security policy with the same script hashes (both from
// the shell's run-context generator). The fake shells' call sockets and byte path are on it too.
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
// @ts-expect-error: the generator is plain JavaScript without type declarations.
import { buildAssetTable, securityPolicy } from "../../tools/generate-context.mjs";
import { answerShellBytes, handOverShellSocket } from "./shell-sockets";

interface AssetTable {
  files: Array<{ path: string; bytes: Buffer }>;
  sharedScriptHashes: string[];
  pageScriptHashes: Record<string, string[]>;
}

const TYPES: Record<string, string> = {
  html: "text/html; charset=utf-8",
  js: "text/javascript; charset=utf-8",
  css: "text/css; charset=utf-8",
  json: "application/json",
  webmanifest: "application/manifest+json",
  wasm: "application/wasm",
  svg: "image/svg+xml",
  png: "image/png",
  woff2: "font/woff2",
};

export function policyHeader(table: AssetTable, page: string, webHost: string): string {
  const hashes = [...table.sharedScriptHashes, ...(table.pageScriptHashes[page] ?? [])];
  return Object.entries(securityPolicy(webHost) as Record<string, string>)
    .map(([name, value]) => (name === "script-src" && hashes.length ? `${name} ${value} ${hashes.join(" ")}` : `${name} ${value}`))
    .join("; ");
}

export function lookupPath(files: ReadonlyMap<string, unknown>, requestPath: string): string {
  const path = requestPath.replace(/\/$/, "").replace(/^\//, "") || "index.html";
  for (const candidate of [`/${path}`, `/${path}.html`, `/${path}/index.html`]) {
    if (files.has(candidate)) return candidate;
  }
  return "/index.html";
}

export interface PageServer {
  origin: string;
  close(): Promise<void>;
}

export async function servePages(dist: string, webHost = "localhost:8443"): Promise<PageServer> {
  const table = buildAssetTable(dist) as AssetTable;
  const files = new Map(table.files.map((file) => [file.path, file.bytes]));
  const server: Server = createServer((request, response) => {
    if (answerShellBytes(request, response)) return;
    const url = new URL(request.url ?? "/", "http://127.0.0.1");
    const path = lookupPath(files, decodeURIComponent(url.pathname));
    const bytes = files.get(path);
    if (!bytes) {
      response.writeHead(404).end();
      return;
    }
    const headers: Record<string, string> = {
      "Content-Type": TYPES[path.slice(path.lastIndexOf(".") + 1)] ?? "application/octet-stream",
      "Cache-Control": "no-store",
    };
    if (path.endsWith(".html")) headers["Content-Security-Policy"] = policyHeader(table, path, webHost);
    response.writeHead(200, headers).end(bytes);
  });
  server.on("upgrade", handOverShellSocket);
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as AddressInfo;
  return {
    origin: `http://127.0.0.1:${port}`,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}
