// Files, photos and GIFs of one open chat: fills the chat view's attachment slots (chooser, paste, drop, tray,
// a message's media, the GIF tab) and the chat info's media grid, and shows the photo viewer over the page.
import { useCallback, useEffect, useMemo, useRef, useState, type ClipboardEvent, type ReactNode } from "react";
import { AttachmentSlotsContext, type AttachmentSlots, type ComposerReply } from "../chat-view/attachment-slots";
import { ChatOperationsContext, useChatOperations, type ChatOperations } from "../chat-view/operations";
import { SharedMediaSlotContext, type SharedMediaSlot } from "../chat-view/shared-media-slot";
import { SEND_ERRORS, type Chat, type OutgoingFile } from "../engine";
import { cleanFileName, type Attachment } from "../message";
import { filePersonas } from "../files/file-personas";
import { prepareAttachment } from "../files/prepare-attachment";
import type { PreparedAttachment } from "../files/prepared";
import { prepareGif } from "../files/prepare-gif";
import { currentLanguage, translate } from "../i18n";
import { sendFailureText } from "../chat-view/failure-texts";
import { fileFailureText } from "./failure-text";
import { GifPanel } from "./GifPanel";
import { fetchGifMedia, gifSearchAvailable } from "./gif-search";
import { MediaList } from "./MediaList";
import { MessageMedia } from "./MessageMedia";
import { PhotoViewer } from "./PhotoViewer";
import { SendTray, type TrayItem } from "./SendTray";
import { DEFAULT_TRAY_OPTIONS, moved, roomFor, withQuality, type TrayOptions } from "./tray-items";
import { ViewerContext, type ViewerRequest } from "./viewer-context";
import "./attachments.css";

const CHOOSER_ACCEPT = "image/jpeg,image/png,image/webp,application/pdf,application/zip,.zip,.pdf";

interface HeldFile extends TrayItem {
  source: File;
  prepared: PreparedAttachment;
}

const bytesOf = async (blob: Blob) => new Uint8Array(await blob.arrayBuffer());

async function outgoing(item: HeldFile, options: TrayOptions): Promise<OutgoingFile> {
  const image = item.prepared.kind.startsWith("image/");
  const prepared = image && options.quality !== "standard" ? await prepareAttachment(item.source, item.source.name, options.quality) : item.prepared;
  const file: OutgoingFile = { kind: prepared.kind, name: prepared.name, data: await bytesOf(prepared.data), size: prepared.size };
  if (prepared.w !== undefined && prepared.h !== undefined) Object.assign(file, { w: prepared.w, h: prepared.h });
  if (image && options.spoiler) file.spoiler = true;
  if (image && options.once) file.once = true;
  return file;
}

/** A persona chat's files are fetched with the persona's client. */
function rememberPersona(chat: Chat, files: readonly Attachment[]): void {
  if (chat.as === null) return;
  for (const file of files) filePersonas.set(file.fileId, chat.as);
}

export interface ChatAttachmentsProps {
  chat: Chat;
  /** The id that stands for the user in this chat. */
  myId: string;
  children: ReactNode;
}

/** One chat's attachments; give it a key of the chat so that another chat starts with an empty tray. */
export function ChatAttachments({ chat, myId, children }: ChatAttachmentsProps) {
  const ops = useChatOperations();
  const chooser = useRef<HTMLInputElement>(null);
  const [items, setItems] = useState<HeldFile[]>([]);
  const itemsRef = useRef(items);
  itemsRef.current = items;
  const reserved = useRef(0);
  const [options, setOptions] = useState<TrayOptions>(DEFAULT_TRAY_OPTIONS);
  const optionsRef = useRef(options);
  optionsRef.current = options;
  const [progress, setProgress] = useState<number | null>(null);
  const [failure, setFailure] = useState("");
  // Kept as a flag, so that the ten-file refusal follows a change of language.
  const [tooMany, setTooMany] = useState(false);
  const [viewer, setViewer] = useState<ViewerRequest | null>(null);
  const [gifs, setGifs] = useState(false);
  const sending = useRef(0);
  const live = useRef(true);
  const chatRef = useRef(chat);
  chatRef.current = chat;
  // Everything shown draws again when the language changes.
  const language = currentLanguage();

  useEffect(() => {
    live.current = true;
    gifSearchAvailable().then((on) => live.current && setGifs(on), () => undefined);
    return () => {
      live.current = false;
      for (const item of itemsRef.current) if (item.thumb) URL.revokeObjectURL(item.thumb);
    };
  }, []);

  const addFiles = useCallback((files: File[]) => {
    const { take, refused } = roomFor(itemsRef.current.length + reserved.current, files.length);
    setTooMany(refused);
    setFailure("");
    const taken = files.slice(0, take);
    reserved.current += taken.length;
    void (async () => {
      for (const source of taken) {
        try {
          const prepared = await prepareAttachment(source, source.name);
          if (!live.current) return;
          const thumb = prepared.kind.startsWith("image/") ? URL.createObjectURL(prepared.data) : undefined;
          // Shown as the receiver will see it: no path, marks or hidden leading dots.
          const name = cleanFileName(source.name, prepared.kind);
          const item: HeldFile = { id: crypto.randomUUID(), name, kind: prepared.kind, source, prepared, ...(thumb && { thumb }) };
          setItems((held) => [...held, item]);
        } catch (error) {
          if (live.current) {
            setTooMany(false);
            setFailure(fileFailureText(error, translate("This file could not be added.")));
          }
        } finally {
          reserved.current -= 1;
        }
      }
    })();
  }, []);

  const remove = useCallback((id: string) => {
    setItems((held) => {
      const gone = held.find((item) => item.id === id);
      if (gone?.thumb) URL.revokeObjectURL(gone.thumb);
      return held.filter((item) => item.id !== id);
    });
  }, []);

  const resetTray = useCallback(() => {
    for (const item of itemsRef.current) if (item.thumb) URL.revokeObjectURL(item.thumb);
    setItems([]);
    setOptions(DEFAULT_TRAY_OPTIONS);
    setFailure("");
    setTooMany(false);
  }, []);

  const trayFiles = useCallback(async () => {
    try {
      const files: OutgoingFile[] = [];
      for (const item of itemsRef.current) files.push(await outgoing(item, optionsRef.current));
      return files;
    } catch (error) {
      setTooMany(false);
      setFailure(fileFailureText(error, translate("This file could not be added.")));
      throw error;
    }
  }, []);

  // Sends through the view count here, so that the tray shows their progress and a GIF waits for none.
  const watched: ChatOperations = useMemo(
    () => ({
      ...ops,
      sendText: async (target, text, files, onProgress, sendOptions) => {
        sending.current += 1;
        if (files.length > 0) setProgress(0);
        try {
          return await ops.sendText(target, text, files, (done, total) => {
            onProgress?.(done, total);
            if (live.current) setProgress(total > 0 ? done / total : 0);
          }, sendOptions);
        } finally {
          sending.current -= 1;
          if (live.current) setProgress(null);
        }
      },
    }),
    [ops],
  );

  const sendGif = useCallback(
    async (id: string, reply: ComposerReply) => {
      if (sending.current > 0) return;
      sending.current += 1;
      setFailure("");
      setTooMany(false);
      try {
        const gif = await prepareGif(await fetchGifMedia(id, "full"));
        await ops.sendText(chatRef.current, "", [{ kind: gif.kind, name: gif.name, data: await bytesOf(gif.data), size: gif.size, w: gif.w!, h: gif.h! }], undefined, {
          messageId: crypto.randomUUID(),
          ...(reply.quoted && { reply: reply.quoted }),
        });
        reply.sent();
      } catch (error) {
        if (live.current) setFailure(sendFailureText(error));
      } finally {
        sending.current -= 1;
      }
    },
    [ops],
  );

  const slots: AttachmentSlots = useMemo(
    () => ({
      attach: () => chooser.current?.click(),
      addFiles,
      pastedFiles: (event: ClipboardEvent) => Array.from(event.clipboardData?.files ?? []),
      tray: (
        <SendTray
          items={items}
          options={options}
          progress={progress}
          failure={tooMany ? translate(SEND_ERRORS.tooManyFiles) : failure}
          onOptions={(quality, flags) => setOptions((held) => ({ ...(quality ? withQuality(held, quality) : held), ...flags }))}
          onRemove={remove}
          onMove={(from, to) => setItems((held) => moved(held, from, to))}
        />
      ),
      trayFiles,
      resetTray,
      media: (entry, held) => {
        rememberPersona(chatRef.current, entry.files ?? []);
        return <MessageMedia entry={entry} held={held} myId={myId} />;
      },
      ...(gifs && {
        gif: (close: () => void, reply: ComposerReply) => (
          <GifPanel
            onPick={(id) => {
              close();
              void sendGif(id, reply);
            }}
          />
        ),
      }),
    }),
    [addFiles, items, options, progress, failure, tooMany, remove, trayFiles, resetTray, myId, gifs, sendGif, language],
  );

  const media: SharedMediaSlot = useMemo(
    () => ({
      grid: (tab, shared) => {
        rememberPersona(chatRef.current, shared.map((item) => item.file));
        return <MediaList tab={tab} items={shared} myId={myId} />;
      },
    }),
    [myId, language],
  );

  return (
    <ChatOperationsContext.Provider value={watched}>
      <AttachmentSlotsContext.Provider value={slots}>
        <SharedMediaSlotContext.Provider value={media}>
          <ViewerContext.Provider value={setViewer}>
            {children}
            <input
              ref={chooser}
              type="file"
              multiple
              hidden
              accept={CHOOSER_ACCEPT}
              aria-label={translate("Choose files")}
              onChange={(event) => {
                const files = Array.from(event.target.files ?? []);
                event.target.value = "";
                if (files.length > 0) addFiles(files);
              }}
            />
            {viewer && (
              <PhotoViewer
                photos={viewer.photos}
                start={viewer.start}
                onClose={() => {
                  viewer.onClose?.();
                  setViewer(null);
                }}
              />
            )}
          </ViewerContext.Provider>
        </SharedMediaSlotContext.Provider>
      </AttachmentSlotsContext.Provider>
    </ChatOperationsContext.Provider>
  );
}
