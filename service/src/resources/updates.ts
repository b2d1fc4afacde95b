// Desktop updates: the updater's manifest ("/v1/updates/desktop/{target}/{arch}/{version}", 204 when
// nothing is published for that platform) and the release's file. A release is published by the
// test control or read from a directory (`--updates DIR`, for local runs; see docs/updates.md).
import { createReadStream, existsSync, readFileSync, statSync } from "node:fs";
import { basename, join } from "node:path";
import { Readable } from "node:stream";
import { badRequest, noContent, objectBody, ok, ServiceError, type Router } from "../http.ts";

export interface Release {
  version: string;
  notes?: string;
  target: string;
  arch?: string; // any architecture when absent
  /** The file on disk and the name it is served under. */
  path: string;
  fileName: string;
  /** Base64 of the minisign signature file. */
  signature: string;
  pubDate: string;
}

/** How the file is sent: throttled to a rate, and with or without a Content-Length. */
export interface Delivery {
  bytesPerSecond?: number;
  omitContentLength: boolean;
}

const CHUNK_BYTES = 64 * 1024;
const NAME = /^[A-Za-z0-9._-]{1,128}$/;

export class UpdateReleases {
  private published?: { release: Release; delivery: Delivery };

  /** `dir`: a directory with release.json ({version, notes?, file, target?, arch?}), <file> and <file>.sig. */
  constructor(private readonly dir?: string) {}

  publish(release: Release, delivery: Delivery): void {
    this.published = { release, delivery };
  }

  clear(): void {
    this.published = undefined;
  }

  /** The release for the platform, with how its file is sent. */
  current(target: string, arch?: string): { release: Release; delivery: Delivery } | undefined {
    const found = this.published ?? this.fromDirectory();
    if (!found || found.release.target !== target) return undefined;
    if (arch !== undefined && found.release.arch !== undefined && found.release.arch !== arch) return undefined;
    return found;
  }

  private fromDirectory(): { release: Release; delivery: Delivery } | undefined {
    if (!this.dir || !existsSync(join(this.dir, "release.json"))) return undefined;
    const described = JSON.parse(readFileSync(join(this.dir, "release.json"), "utf8")) as Record<string, unknown>;
    const release = readRelease({ ...described, path: join(this.dir, String(described.file ?? "")) });
    return { release, delivery: { omitContentLength: false } };
  }
}

/** A release from a control's body or a release.json; the signature defaults to <path>.sig. */
function readRelease(body: Record<string, unknown>): Release {
  const { version, notes, path, target = "linux", arch, signature } = body;
  if (typeof version !== "string" || version === "") throw badRequest("A version is required.");
  if (notes !== undefined && typeof notes !== "string") throw badRequest("Notes must be text.");
  if (typeof target !== "string" || (arch !== undefined && typeof arch !== "string")) throw badRequest("Bad platform.");
  if (typeof path !== "string" || !existsSync(path) || !statSync(path).isFile()) throw badRequest("No such file.");
  const fileName = typeof body.fileName === "string" ? body.fileName : basename(path);
  if (!NAME.test(fileName)) throw badRequest("Bad file name.");
  const sig = typeof signature === "string" ? signature : existsSync(`${path}.sig`) ? readFileSync(`${path}.sig`).toString("base64") : undefined;
  if (sig === undefined) throw badRequest("A signature is required.");
  return {
    version,
    ...(notes !== undefined ? { notes } : {}),
    target,
    ...(arch !== undefined ? { arch } : {}),
    path,
    fileName,
    signature: sig,
    pubDate: new Date(statSync(path).mtimeMs).toISOString(),
  };
}

function fileStream(path: string, bytesPerSecond?: number): Readable {
  if (!bytesPerSecond) return createReadStream(path, { highWaterMark: CHUNK_BYTES });
  const pause = (CHUNK_BYTES / bytesPerSecond) * 1000;
  return Readable.from(
    (async function* () {
      let first = true;
      for await (const chunk of createReadStream(path, { highWaterMark: CHUNK_BYTES })) {
        if (!first) await new Promise((resolve) => setTimeout(resolve, pause));
        first = false;
        yield chunk as Buffer;
      }
    })(),
  );
}

/** `scheme`: how the service is reached ("https" over TLS), for the file's URL in the manifest. */
export function addUpdateRoutes(router: Router, releases: UpdateReleases, scheme: string): void {
  router.add("GET", "/v1/updates/desktop/{target}/{arch}/{version}", (request) => {
    const found = releases.current(request.params.target!, request.params.arch!);
    if (!found) return noContent();
    const { release } = found;
    return ok({
      version: release.version,
      notes: release.notes ?? "",
      pub_date: release.pubDate,
      url: `${scheme}://${request.headers.host}/v1/updates/files/${encodeURIComponent(release.fileName)}`,
      signature: release.signature,
    });
  });

  router.add("GET", "/v1/updates/files/{name}", (request) => {
    const found = releases.current("linux");
    if (!found || found.release.fileName !== request.params.name) throw new ServiceError(404, "not_found", "Not found.");
    const { release, delivery } = found;
    const headers: Record<string, string> = { "Content-Type": "application/octet-stream" };
    if (!delivery.omitContentLength) headers["Content-Length"] = String(statSync(release.path).size);
    return { status: 200, headers, stream: fileStream(release.path, delivery.bytesPerSecond) };
  });
}

/** "/test/updates": POST publishes {version, notes?, path, signature?, fileName?, target?, arch?,
 *  bytesPerSecond?, omitContentLength?}; DELETE withdraws it. */
export function addUpdateControls(router: Router, releases: UpdateReleases): void {
  router.add("POST", "/test/updates", (request) => {
    const body = objectBody(request);
    const { bytesPerSecond, omitContentLength = false } = body;
    if (bytesPerSecond !== undefined && (typeof bytesPerSecond !== "number" || !(bytesPerSecond > 0))) {
      throw badRequest("bytesPerSecond > 0");
    }
    if (typeof omitContentLength !== "boolean") throw badRequest("omitContentLength is a boolean.");
    const release = readRelease(body);
    releases.publish(release, { ...(bytesPerSecond !== undefined ? { bytesPerSecond } : {}), omitContentLength });
    return ok({ version: release.version, fileName: release.fileName });
  });

  router.add("DELETE", "/test/updates", () => {
    releases.clear();
    return noContent();
  });
}
