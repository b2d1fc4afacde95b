// The built web client's pages, served the way the shell serves them: the same request-path chain
// and, for HTML, the same page security policy header (from the run-context generator).
import { buildAssetTable, securityPolicy } from "../../tools/generate-context.mjs";
import type { Reply } from "./http.ts";

const CONTENT_TYPES: Record<string, string> = {
  html: "text/html; charset=utf-8",
  js: "text/javascript; charset=utf-8",
  mjs: "text/javascript; charset=utf-8",
  css: "text/css; charset=utf-8",
  json: "application/json",
  wasm: "application/wasm",
  svg: "image/svg+xml",
  png: "image/png",
  webp: "image/webp",
  ico: "image/x-icon",
  woff2: "font/woff2",
  woff: "font/woff",
  txt: "text/plain; charset=utf-8",
};

function contentType(path: string): string {
  const extension = path.slice(path.lastIndexOf(".") + 1).toLowerCase();
  return CONTENT_TYPES[extension] ?? "application/octet-stream";
}

export class Pages {
  private files = new Map<string, Buffer>();
  private policies = new Map<string, string>();

  /** Reads every file of the built pages once; requests never touch the file system. */
  constructor(dist: string, webHost: string) {
    const table = buildAssetTable(dist);
    for (const file of table.files) this.files.set(file.path, file.bytes);
    const directives = Object.entries(securityPolicy(webHost));
    for (const [page, hashes] of Object.entries(table.pageScriptHashes)) {
      const extra = [...table.sharedScriptHashes, ...hashes].join(" ");
      const header = directives
        .map(([name, value]) => `${name} ${name === "script-src" && extra ? `${value} ${extra}` : value}`)
        .join("; ");
      this.policies.set(page, header);
    }
  }

  /** The asset serving a request path: exact, then ".html", then "/index.html", else "/index.html". */
  resolve(requestPath: string): string {
    const path = requestPath.replace(/\/+$/, "");
    for (const candidate of [path, `${path}.html`, `${path}/index.html`]) {
      if (candidate && this.files.has(candidate)) return candidate;
    }
    return "/index.html";
  }

  serve(requestPath: string): Reply {
    const path = this.resolve(requestPath);
    const bytes = this.files.get(path);
    if (!bytes) return { status: 404, body: "", headers: { "Content-Type": "text/plain" } };
    const headers: Record<string, string> = { "Content-Type": contentType(path) };
    const policy = this.policies.get(path);
    if (policy) headers["Content-Security-Policy"] = policy;
    return { status: 200, body: bytes, headers };
  }
}
