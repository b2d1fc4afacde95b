// The kinds a file may be sent as, and the extension of each.
export const ATTACHMENT_KINDS = ["image/jpeg", "image/png", "image/webp", "application/pdf", "application/zip"] as const;
export type AttachmentKind = (typeof ATTACHMENT_KINDS)[number];

export const KIND_EXTENSIONS: Record<AttachmentKind, string> = {
  "image/jpeg": "jpg",
  "image/png": "png",
  "image/webp": "webp",
  "application/pdf": "pdf",
  "application/zip": "zip",
};

export const isAttachmentKind = (value: unknown): value is AttachmentKind =>
  (ATTACHMENT_KINDS as readonly unknown[]).includes(value);
