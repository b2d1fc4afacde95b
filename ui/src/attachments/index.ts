export { ChatAttachments, type ChatAttachmentsProps } from "./ChatAttachments";
export { StorageSettings } from "./StorageSettings";
export { startFileTransfer } from "../files/engine-seams";
