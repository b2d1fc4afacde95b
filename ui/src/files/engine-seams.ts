// Gives the engine its file transfer: uploads as the chat's identity, downloads through `downloadFile`.
import { setEngineSeams } from "../engine/seams";
import { CHUNK_PLAIN_BYTES } from "./limits";
import { downloadFile, uploadFile } from "./transfer";

export function startFileTransfer(): void {
  setEngineSeams({
    uploadFile: (chatId, data, identity, progress) =>
      uploadFile(
        chatId,
        new Blob([data as Uint8Array<ArrayBuffer>]),
        (done) => progress(Math.min(data.length, done * CHUNK_PLAIN_BYTES)),
        identity.personaId ?? undefined,
      ),
    downloadAttachment: async (_chatId, attachment) => new Uint8Array(await (await downloadFile(attachment, () => undefined)).arrayBuffer()),
  });
}
