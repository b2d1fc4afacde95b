import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { Blob as NodeBlob, File as NodeFile } from "node:buffer";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ME, testChat } from "../app-shell/testing";
import { useAttachmentSlots, type AttachmentSlots, type ComposerReply } from "../chat-view/attachment-slots";
import { fakeOperations } from "../chat-view/fake-operations";
import { ChatOperationsContext, useChatOperations, type ChatOperations } from "../chat-view/operations";
import type { OutgoingFile, SendOptions } from "../engine";
import { ChatAttachments } from "./ChatAttachments";

// jsdom's Blob cannot be read back; the webview's and node's can.
vi.stubGlobal("Blob", NodeBlob);
vi.stubGlobal("File", NodeFile);
vi.mock("../session/account-limits", () => ({ accountLimit: async (_key: string, fallback: number) => fallback }));
const WEBP = readFileSync(join(__dirname, "../../test/fixtures/files/exif-xmp.webp"));
vi.mock("./gif-search", async (actual) => ({
  ...(await actual<typeof import("./gif-search")>()),
  gifSearchAvailable: async () => true,
  searchGifs: async () => ({ gifs: [{ id: "cat", width: 10, height: 10 }], next: null }),
  fetchGifMedia: async () => new Blob([WEBP], { type: "image/webp" }),
}));
vi.mock("./gif-previews", () => ({ gifPreview: async () => "blob:preview" }));

afterEach(cleanup);

const pdf = (name: string) => new File([new Uint8Array([0x25, 0x50, 0x44, 0x46, 0x2d, 0x31])], name);
const chat = testChat("10000000-0000-4000-8000-000000000001");

/** The provider around a stand-in for the chat view: its slots, and the operations the view would call; the
 * GIF tab gets the composer's `reply`. */
function mount(overrides: Partial<ChatOperations> = {}, reply: ComposerReply = { sent: () => undefined }) {
  const seen: { slots?: AttachmentSlots; ops?: ChatOperations } = {};
  function View() {
    seen.slots = useAttachmentSlots();
    seen.ops = useChatOperations();
    return (
      <>
        {seen.slots.tray}
        {seen.slots.gif?.(() => undefined, reply)}
      </>
    );
  }
  const ops = fakeOperations([], overrides);
  render(
    <ChatOperationsContext.Provider value={ops}>
      <ChatAttachments chat={chat} myId={ME}>
        <View />
      </ChatAttachments>
    </ChatOperationsContext.Provider>,
  );
  return seen as Required<typeof seen>;
}

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 20)));
const trayNames = () => [...document.querySelectorAll(".tw-tray-name")].map((node) => node.textContent);

describe("ChatAttachments", () => {
  it("takes ten of eleven files, refuses what cannot be prepared, and hands the rest on in the tray's order", async () => {
    const seen = mount();
    act(() => seen.slots.addFiles!(Array.from({ length: 11 }, (_, index) => pdf(`doc-${index}.txt`))));
    await settle();
    expect(screen.getByRole("alert").textContent).toBe("Up to 10 files per message.");
    expect(trayNames()).toHaveLength(10);
    expect(trayNames()[0]).toBe("doc-0.pdf");

    fireEvent.click(screen.getByRole("button", { name: "Remove doc-9.pdf" }));
    act(() => seen.slots.addFiles!([new File(["plain"], "notes.txt")]));
    await settle();
    expect(screen.getByRole("alert").textContent).toBe("Only photos (JPEG, PNG, WebP), PDF and ZIP files can be sent.");
    expect(trayNames()).toHaveLength(9);

    const item = document.querySelectorAll<HTMLElement>(".tw-tray-item")[1]!;
    fireEvent.keyDown(item, { key: "ArrowLeft", altKey: true });
    const files: OutgoingFile[] = await seen.slots.trayFiles!();
    expect(files.slice(0, 3).map((file) => [file.name, file.kind, file.size])).toEqual([
      ["doc-1.pdf", "application/pdf", 6],
      ["doc-0.pdf", "application/pdf", 6],
      ["doc-2.pdf", "application/pdf", 6],
    ]);
    expect(files.every((file) => file.spoiler === undefined && file.once === undefined)).toBe(true);
  });

  it("shows a send's progress in the tray, and ignores a GIF picked meanwhile; then a GIF goes alone, cleaned, with the reply", async () => {
    let finish!: () => void;
    let failNext = false;
    const sent: Array<{ text: string; files: readonly OutgoingFile[]; options: SendOptions }> = [];
    const quoted = { id: "20000000-0000-4000-8000-000000000002", from: ME, text: "Lunch?" };
    const ended = vi.fn();
    const seen = mount(
      {
        sendText: async (_chat, text, files, progress, options) => {
          sent.push({ text, files, options });
          if (files.length > 0 && files[0]!.kind === "application/pdf") {
            progress?.(1, 4);
            await new Promise<void>((resolve) => (finish = resolve));
          }
          if (failNext) throw new Error("offline");
          return { messageId: options.messageId ?? "", chatId: chat.id, from: ME, at: 0, text };
        },
      },
      { quoted, sent: ended },
    );
    act(() => seen.slots.addFiles!([pdf("a.pdf")]));
    await settle();
    let sending!: Promise<unknown>;
    act(() => {
      sending = seen.ops.sendText(chat, "", [{ kind: "application/pdf", name: "a.pdf", data: new Uint8Array(6), size: 6 }], undefined, {});
    });
    await settle();
    expect(screen.getByRole("status").textContent).toBe("Sending 25%");

    const sendGif = () => fireEvent.click(within(document.querySelector(".tw-gif-panel")!).getByRole("button", { name: "Send GIF" }));
    sendGif();
    await settle();
    expect(sent).toHaveLength(1);
    finish();
    await act(() => sending);
    expect(screen.queryByRole("status")).toBeNull();
    expect(ended).not.toHaveBeenCalled();

    // a GIF that fails to go keeps the reply for the next try
    failNext = true;
    sendGif();
    await settle();
    expect(sent).toHaveLength(2);
    expect(ended).not.toHaveBeenCalled();
    failNext = false;

    sendGif();
    await settle();
    expect(sent).toHaveLength(3);
    const [gif] = sent[2]!.files;
    expect(sent[2]!.text).toBe("");
    expect(sent[2]!.options.reply).toEqual(quoted);
    expect(ended).toHaveBeenCalledTimes(1);
    expect([gif!.kind, gif!.name]).toEqual(["image/webp", "gif.webp"]);
    const text = Buffer.from(gif!.data).toString("latin1");
    expect(text.includes("EXIF") || text.includes("XMP ")).toBe(false);
  });
});
