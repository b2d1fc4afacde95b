// "/test/files" and "/test/gifs": read, swap and delete stored chunks, delete a file, set an account's quota and the
// bytes counted as used beside its files, and switch GIF search off and on.
import { booleanField, integerField } from "../body-fields.ts";
import { CHUNK_BYTES, type StoredFile } from "../file-store.ts";
import { badRequest, noContent, objectBody, ok, ServiceError, type Request, type Router } from "../http.ts";
import type { Store } from "../store.ts";

const noFile = () => new ServiceError(404, "not_found", "No such file.");

export function addFileControls(router: Router, store: Store): void {
  const fileOf = (request: Request): StoredFile => {
    const file = store.files.get(request.params.fileId ?? "", store.now());
    if (!file) throw noFile();
    return file;
  };
  const indexOf = (request: Request, file: StoredFile): number => {
    const index = Number(request.params.index);
    if (!Number.isInteger(index) || index < 0 || index >= file.chunks.length) throw badRequest("No such chunk index.");
    return index;
  };

  router.add("GET", "/test/files/{fileId}", (request) => {
    const file = fileOf(request);
    return ok({
      chatId: file.chatId,
      size: file.size,
      complete: file.complete,
      chunks: file.chunks.length,
      storedBytes: file.chunks.reduce((total, chunk) => total + (chunk?.length ?? 0), 0),
    });
  });

  router.add("DELETE", "/test/files/{fileId}", (request) => {
    store.files.delete(fileOf(request).id);
    return noContent();
  });

  router.add("GET", "/test/files/{fileId}/chunks/{index}", (request) => {
    const file = fileOf(request);
    const chunk = file.chunks[indexOf(request, file)];
    if (!chunk) throw noFile();
    return { status: 200, body: chunk, headers: { "Content-Type": "application/octet-stream" } };
  });

  // Puts any bytes in the chunk's place, unchecked: a chunk of another place or file, or a damaged one.
  router.add(
    "PUT",
    "/test/files/{fileId}/chunks/{index}",
    (request) => {
      const file = fileOf(request);
      file.chunks[indexOf(request, file)] = request.bytes ?? Buffer.alloc(0);
      return noContent();
    },
    { rawBodyBytes: CHUNK_BYTES + 1 },
  );

  router.add("DELETE", "/test/files/{fileId}/chunks/{index}", (request) => {
    const file = fileOf(request);
    file.chunks[indexOf(request, file)] = undefined;
    return noContent();
  });

  router.add("POST", "/test/files/quota", (request) => {
    const body = objectBody(request);
    const userId = body.userId;
    if (typeof userId !== "string" || !store.accounts.has(userId)) throw badRequest("userId must be an account's user id.");
    if (body.quotaBytes !== undefined) store.files.setQuota(userId, integerField(body.quotaBytes, "quotaBytes", 0));
    if (body.usedBytes !== undefined) store.files.setExtraUsed(userId, integerField(body.usedBytes, "usedBytes", 0));
    return noContent();
  });

  router.add("POST", "/test/gifs", (request) => {
    store.gifs.enabled = booleanField(objectBody(request).enabled, "enabled");
    return noContent();
  });
}
