// Where files, photos and GIFs join the chat view. Without slots the view sends and shows text, and
// a message's files as file cards.
import { createContext, useContext, type ClipboardEvent, type ReactNode } from "react";
import type { OutgoingFile } from "../engine";
import type { Attachment, MessageEntry, Reply } from "../message";

/** The composer's reply, for a message a slot sends by itself: sent with `quoted`, then `sent()` ends it. */
export interface ComposerReply {
  quoted?: Reply;
  sent: () => void;
}

export interface AttachmentSlots {
  /** Opens the file chooser. */
  attach?: () => void;
  /** Files pasted in the composer or the page, or dropped on the chat column. */
  addFiles?: (files: File[]) => void;
  /** Files of a paste event, when it holds some. */
  pastedFiles?: (event: ClipboardEvent) => File[];
  /** The tray above the composer, and its files ready to be sent. */
  tray?: ReactNode;
  trayFiles?: () => Promise<OutgoingFile[]>;
  resetTray?: () => void;
  /** A message's images and files; `held` photos stay hidden (an incoming request). */
  media?: (entry: MessageEntry, held: boolean) => ReactNode;
  download?: (entry: MessageEntry, file: Attachment) => void;
  /** The GIF tab of the composer's picker, given the function that closes it and the composer's reply. */
  gif?: (close: () => void, reply: ComposerReply) => ReactNode;
}

export const AttachmentSlotsContext = createContext<AttachmentSlots>({});

export const useAttachmentSlots = (): AttachmentSlots => useContext(AttachmentSlotsContext);
