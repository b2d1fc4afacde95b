// What the engine asks of the file and profile modules: the profiles' own functions by default,
// and the file transfer, which sets its two at start (until then an upload or download fails).
import type { Attachment, ProfileKeys } from "../message";
import { readOwnProfile } from "../profiles/own-profile";
import { forgetPeerProfiles } from "../profiles/peer-profiles";
import type { Identity } from "./identities";

export interface UploadedFile {
  fileId: string;
  /** The file's 32-byte content key. */
  key: Uint8Array;
}

export interface EngineSeams {
  /** Uploads one attachment's bytes for the chat; `progress` gets the bytes of this file done so far. */
  uploadFile(chatId: string, data: Uint8Array, identity: Identity, progress: (done: number) => void): Promise<UploadedFile>;
  /** The decrypted bytes of an attachment of the chat. */
  downloadAttachment(chatId: string, attachment: Attachment): Promise<Uint8Array>;
  /** The user's own profile keys. */
  readOwnProfile(userId: string): Promise<{ keys: ProfileKeys }>;
  /** Drops the decoded profile of one user, or of all. */
  forgetPeerProfiles(userId?: string): void;
}

const FILES_NOT_READY = "file transfer not started";

const idle: EngineSeams = {
  uploadFile: () => Promise.reject(new Error(FILES_NOT_READY)),
  downloadAttachment: () => Promise.reject(new Error(FILES_NOT_READY)),
  readOwnProfile,
  forgetPeerProfiles,
};

export const engineSeams: EngineSeams = { ...idle };

export function setEngineSeams(seams: Partial<EngineSeams>): void {
  Object.assign(engineSeams, seams);
}

export function clearEngineSeams(): void {
  Object.assign(engineSeams, idle);
}
