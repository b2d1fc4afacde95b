// "/v1/files": sealed file uploads into a chat of the caller identity, chunk reads for the chat's members, the
// account's usage, and deleting every file it sent.
import { integerField } from "../body-fields.ts";
import { acting, chatOf, notFound } from "../chat-access.ts";
import type { Clock } from "../clock.ts";
import { CHUNK_BYTES, chunkCount, chunkLength, sealedSize, type StoredFile } from "../file-store.ts";
import { badRequest, noContent, objectBody, ok, ServiceError, type Request, type Router } from "../http.ts";
import { ACCOUNT_LIMITS, type Store } from "../store.ts";

const MAX_PLAIN_BYTES = 2 ** 32;
const CHUNK_INDEX = /^(0|[1-9]\d{0,9})$/;

const conflict = (message: string) => new ServiceError(409, "upload_state", message);
const overQuota = () => new ServiceError(413, "quota_exceeded", "Your storage is full. Delete some files and try again.");

/** The largest cipher size an upload may declare: the sealed size of the file limit. */
export const maxCipherSize = () => sealedSize(Math.min(MAX_PLAIN_BYTES, ACCOUNT_LIMITS.max_file_bytes ?? MAX_PLAIN_BYTES));

function chunkIndex(request: Request, file: StoredFile): number {
  const text = request.params.index ?? "";
  const index = CHUNK_INDEX.test(text) ? Number(text) : -1;
  if (index < 0 || index >= chunkCount(file.size)) throw badRequest(`index must be from 0 to ${chunkCount(file.size) - 1}.`);
  return index;
}

export function addFileRoutes(router: Router, store: Store, clock: Clock): void {
  const files = store.files;
  /** The caller's own open upload, or 404 for any other file alike. */
  function ownUpload(request: Request): StoredFile {
    const { identity } = acting(request, store);
    const file = files.get(request.params.fileId ?? "", clock.now());
    if (!file || file.uploader !== identity) throw notFound();
    if (file.complete) throw conflict("This upload is already complete.");
    return file;
  }

  router.add("POST", "/v1/files", (request) => {
    const { caller, identity } = acting(request, store);
    const body = objectBody(request);
    const chat = chatOf(store, body.chatId, identity);
    const size = integerField(body.size, "size", 16, maxCipherSize());
    integerField(body.chunkSize, "chunkSize", CHUNK_BYTES, CHUNK_BYTES);
    const usage = files.usage(caller.account.id, clock.now());
    if (usage.usedBytes + size > usage.quotaBytes) throw overQuota();
    return ok({ fileId: files.open(chat.id, identity, caller.account.id, size, clock.now()).id });
  });

  router.add(
    "PUT",
    "/v1/files/{fileId}/chunks/{index}",
    (request) => {
      const file = ownUpload(request);
      const index = chunkIndex(request, file);
      const bytes = request.bytes ?? Buffer.alloc(0);
      if (bytes.length !== chunkLength(file.size, index)) {
        throw badRequest(`chunk ${index} must be exactly ${chunkLength(file.size, index)} bytes.`);
      }
      file.chunks[index] = bytes;
      return noContent();
    },
    { rawBodyBytes: CHUNK_BYTES },
  );

  router.add("POST", "/v1/files/{fileId}/complete", (request) => {
    const file = ownUpload(request);
    const missing = file.chunks.findIndex((chunk) => chunk === undefined);
    if (missing >= 0) throw conflict(`Chunk ${missing} has not been uploaded.`);
    file.complete = true;
    return noContent();
  });

  router.add("GET", "/v1/files/{fileId}/chunks/{index}", (request) => {
    const { identity } = acting(request, store);
    const file = files.get(request.params.fileId ?? "", clock.now());
    const chat = file?.complete ? store.chats.get(file.chatId) : undefined;
    if (!file || !chat || !chat.members.includes(identity)) throw notFound();
    const chunk = file.chunks[chunkIndex(request, file)];
    if (!chunk) throw notFound();
    return { status: 200, body: chunk, headers: { "Content-Type": "application/octet-stream" } };
  });

  router.add("GET", "/v1/files/usage", (request) => {
    const { caller } = acting(request, store);
    return ok({ ...files.usage(caller.account.id, clock.now()), deleteAllEnabled: true });
  });

  router.add("DELETE", "/v1/files/mine", (request) => {
    const { caller } = acting(request, store);
    return ok(files.deleteAccountFiles(caller.account.id));
  });
}
