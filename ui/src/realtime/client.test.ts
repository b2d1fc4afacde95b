import { afterEach, beforeAll, beforeEach, describe, expect, test, vi } from "vitest";
import { apiBase, storeSession } from "../bridge/shell-bridge";
import { base64url } from "../codec/base64";
import { importAesKey } from "../crypto/sealing";
import { setTransport } from "../shell/transport";
import { FakeTransport } from "../shell/testing/fake-transport";
import { RealtimeClient, reconnectWait, type RealtimeHandlers } from "./client";
import { openRealtimeSocket, realtimeUrl } from "./socket";
import { sealTyping } from "./typing-seal";

const CHAT = "0b7c2f0e-5a1d-4c3e-9f6a-2d8e1b4c7a90";
const OTHER_CHAT = "1c8d3f1f-6b2e-4d4f-8a7b-3e9f2c5d8b01";

interface Opened {
  url: string;
  headers: [string, string][];
  onMessage: number;
  id: number;
}

/** The client over the real socket wrapper and a fake shell whose connects the test answers. */
function setUp({ typing = true } = {}) {
  const shell = new FakeTransport();
  setTransport(shell);
  const opened: Opened[] = [];
  const sent: { id: number; message: { type: string; data: unknown } }[] = [];
  const connectTimes: number[] = [];
  let refuse = 0;
  /** Connects that are held until the test lets them go. */
  let hold: Array<() => void> | null = null;
  shell.on("plugin:websocket|connect", (args) => {
    const config = args.config as { headers: [string, string][] };
    connectTimes.push(Date.now());
    const entry = { url: args.url as string, headers: config.headers, onMessage: args.onMessage as number, id: 100 + opened.length };
    if (refuse > 0) {
      refuse -= 1;
      throw "WebSocket connection failed";
    }
    opened.push(entry);
    if (!hold) return entry.id;
    const held = hold;
    return new Promise<number>((resolve) => held.push(() => resolve(entry.id)));
  });
  shell.on("plugin:websocket|send", (args) => {
    sent.push(args as (typeof sent)[number]);
    return null;
  });
  const secrets = new Map<string, Uint8Array>([[CHAT, new Uint8Array(32).fill(1)]]);
  const derived: string[] = [];
  const confirmSession = vi.fn(async () => undefined);
  const settings = { typing };
  const client = new RealtimeClient({
    openSocket: () => openRealtimeSocket(confirmSession),
    typingSecret: async (chatId) => {
      derived.push(chatId);
      const secret = secrets.get(chatId);
      if (!secret) throw new Error("unknown chat group");
      return secret.slice();
    },
    typingEnabled: () => settings.typing,
    now: () => Date.now(),
  });
  clients.push(client);
  const handlers = { onInbox: vi.fn(), onTyping: vi.fn(), onOfficial: vi.fn() } satisfies RealtimeHandlers;
  const closeFrom = (entry: Opened) => shell.deliver(entry.onMessage, { type: "Close", data: { code: 1006, reason: "" } });
  const textTo = (entry: Opened, data: string) => shell.deliver(entry.onMessage, { type: "Text", data });
  const disconnects = () => sent.filter((entry) => entry.message.type === "Close").map((entry) => entry.id);
  const typingFrames = () => sent.filter((entry) => entry.message.type === "Text").map((entry) => JSON.parse(entry.message.data as string));
  return {
    shell,
    connectTimes,
    client,
    handlers,
    opened,
    secrets,
    derived,
    settings,
    confirmSession,
    closeFrom,
    textTo,
    disconnects,
    typingFrames,
    refuseNext: (count: number) => (refuse = count),
    holdConnects: () => (hold = []),
    releaseConnects: () => hold?.splice(0).forEach((release) => release()),
  };
}

/** A typing frame as another member's device seals it with the chat's secret of some epoch. */
async function typingFrame(chatId: string, secret: Uint8Array, userId: string): Promise<string> {
  const payload = await sealTyping(await importAesKey(secret.slice()), chatId, userId);
  return JSON.stringify({ type: "ephemeral", chatId, payload });
}

/** Lets the awaited steps (session, module import, IPC, Web Crypto) run without moving the page clock. */
const settle = async (until?: () => boolean) => {
  const rounds = until ? 5_000 : 50;
  for (let round = 0; round < rounds && !until?.(); round += 1) await new Promise((resolve) => setImmediate(resolve));
};

const clients: RealtimeClient[] = [];

beforeAll(async () => {
  await import("../shell");
});

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
  vi.setSystemTime(1_000_000);
});

afterEach(() => {
  for (const client of clients.splice(0)) client.stop();
  vi.useRealTimers();
  setTransport(null);
});

describe("connecting", () => {
  test("the session is confirmed first, then the one Bearer header carries the token it left", async () => {
    const t = setUp();
    t.confirmSession.mockImplementation(async () => {
      await storeSession({ accessToken: "refreshed-token" });
      return undefined;
    });
    t.client.start(t.handlers);
    await settle();
    expect(t.confirmSession).toHaveBeenCalledTimes(1);
    expect(t.opened).toHaveLength(1);
    expect(t.opened[0]!.url).toBe(realtimeUrl(apiBase()));
    expect(t.opened[0]!.headers).toEqual([["Authorization", "Bearer refreshed-token"]]);
    expect(t.handlers.onInbox).toHaveBeenCalledTimes(1);
    expect(t.handlers.onOfficial).toHaveBeenCalledTimes(1);
    t.client.stop();
  });

  test("a failed session check opens no socket and tries again after the back-off", async () => {
    const t = setUp();
    t.confirmSession.mockRejectedValueOnce(new TypeError("offline"));
    t.client.start(t.handlers);
    await settle();
    expect(t.opened).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1_000);
    await settle();
    expect(t.opened).toHaveLength(1);
    t.client.stop();
  });

  test("five refused attempts wait 1, 2, 4, 8 and 16 s; the open resets the wait and syncs", async () => {
    const t = setUp();
    t.refuseNext(5);
    t.client.start(t.handlers);
    await settle();
    while (t.opened.length === 0) {
      await vi.advanceTimersByTimeAsync(250);
      await settle();
    }
    const waits = t.connectTimes.slice(1).map((at, index) => at - t.connectTimes[index]!);
    expect(waits).toEqual([1_000, 2_000, 4_000, 8_000, 16_000]);
    expect(t.handlers.onInbox).toHaveBeenCalledTimes(1);
    expect(t.handlers.onOfficial).toHaveBeenCalledTimes(1);

    t.closeFrom(t.opened[0]!);
    await vi.advanceTimersByTimeAsync(999);
    expect(t.opened).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    await settle();
    expect(t.opened).toHaveLength(2);
    expect(t.handlers.onInbox).toHaveBeenCalledTimes(2);
    t.client.stop();
  });

  test("the socket URL: https gives wss, http gives ws", () => {
    expect(realtimeUrl("https://api.example:8443")).toBe("wss://api.example:8443/v1/realtime");
    expect(realtimeUrl("http://localhost:8080")).toBe("ws://localhost:8080/v1/realtime");
  });

  test("the waits grow to 30 s and stay there", () => {
    expect([0, 1, 2, 3, 4, 5, 6, 12].map(reconnectWait)).toEqual([1_000, 2_000, 4_000, 8_000, 16_000, 30_000, 30_000, 30_000]);
  });

  test("a stop drops the pending wait and closes the socket; nothing reconnects", async () => {
    const t = setUp();
    t.client.start(t.handlers);
    await settle();
    t.client.stop();
    expect(t.disconnects()).toEqual([t.opened[0]!.id]);
    t.closeFrom(t.opened[0]!);
    t.refuseNext(1);
    t.client.start(t.handlers);
    await settle();
    t.client.stop();
    await vi.advanceTimersByTimeAsync(120_000);
    expect(t.opened).toHaveLength(1);
  });

  test("restart while an attempt is under way: the late socket is closed at once and one socket stands", async () => {
    const t = setUp();
    t.holdConnects();
    t.client.start(t.handlers);
    await settle();
    t.client.restart();
    await settle();
    expect(t.opened).toHaveLength(2);
    t.releaseConnects();
    await settle();
    const [late, current] = t.opened as [Opened, Opened];
    expect(t.disconnects()).toEqual([late.id]);
    // The late socket's Close is not the current connection's: no second chain of reconnects.
    t.closeFrom(late);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(t.opened).toHaveLength(2);
    expect(t.handlers.onInbox).toHaveBeenCalledTimes(1);

    t.closeFrom(current);
    await vi.advanceTimersByTimeAsync(1_000);
    await settle();
    expect(t.opened).toHaveLength(3);
    t.client.stop();
  });

  test("restart of a client never started does nothing", async () => {
    const t = setUp();
    t.client.restart();
    await settle();
    expect(t.opened).toHaveLength(0);
  });
});

describe("frames", () => {
  test("inbox and official call their handlers; unreadable or unknown frames are dropped", async () => {
    const t = setUp();
    t.client.start(t.handlers);
    await settle();
    const socket = t.opened[0]!;
    for (const text of [
      '{"type":"inbox"}',
      '{"type":"official"}',
      "not json",
      "[]",
      '{"type":"other"}',
      `{"type":"ephemeral","chatId":"${CHAT}"}`,
      `{"type":"ephemeral","payload":"AAAA"}`,
      `{"type":"ephemeral","chatId":"${CHAT}","payload":"%%%"}`,
      `{"type":"ephemeral","chatId":"${CHAT}","payload":"AAAA"}`,
    ]) {
      t.textTo(socket, text);
    }
    await settle();
    expect(t.handlers.onInbox).toHaveBeenCalledTimes(2);
    expect(t.handlers.onOfficial).toHaveBeenCalledTimes(2);
    expect(t.handlers.onTyping).not.toHaveBeenCalled();
    t.client.stop();
  });

  test("typing of the current epoch is shown, also over a stale cached key; an older epoch's is dropped", async () => {
    const t = setUp();
    t.client.start(t.handlers);
    await settle();
    const socket = t.opened[0]!;
    const epoch1 = new Uint8Array(32).fill(1);
    const epoch2 = new Uint8Array(32).fill(2);
    t.textTo(socket, await typingFrame(CHAT, epoch1, "user-b"));
    await settle(() => t.handlers.onTyping.mock.calls.length === 1);
    expect(t.handlers.onTyping).toHaveBeenLastCalledWith(CHAT, "user-b");

    t.secrets.set(CHAT, epoch2); // the group moved on; the cached key is the old epoch's
    t.textTo(socket, await typingFrame(CHAT, epoch2, "user-c"));
    await settle(() => t.handlers.onTyping.mock.calls.length === 2);
    expect(t.handlers.onTyping).toHaveBeenLastCalledWith(CHAT, "user-c");

    t.textTo(socket, await typingFrame(CHAT, epoch1, "user-d"));
    await settle();
    expect(t.handlers.onTyping).toHaveBeenCalledTimes(2);
    t.client.stop();
  });

  test("a sealed frame for another chat, non-typing content or typing turned off shows nothing", async () => {
    const t = setUp();
    t.client.start(t.handlers);
    await settle();
    const socket = t.opened[0]!;
    const secret = t.secrets.get(CHAT)!;
    // Sealed for CHAT but sent as OTHER_CHAT's: the additional data does not match.
    const moved = JSON.parse(await typingFrame(CHAT, secret, "user-b"));
    t.secrets.set(OTHER_CHAT, secret);
    t.textTo(socket, JSON.stringify({ ...moved, chatId: OTHER_CHAT }));
    const key = await importAesKey(secret.slice());
    const { seal } = await import("../crypto/sealing");
    const { iv, ct } = await seal(key, `tarnwick typing v1 ${CHAT}`, new TextEncoder().encode('{"t":"seen","u":"user-b"}'));
    t.textTo(socket, JSON.stringify({ type: "ephemeral", chatId: CHAT, payload: base64url.encode(new Uint8Array([...iv, ...ct])) }));
    await settle();
    t.settings.typing = false;
    t.textTo(socket, await typingFrame(CHAT, secret, "user-b"));
    await settle();
    expect(t.handlers.onTyping).not.toHaveBeenCalled();
    t.client.stop();
  });
});

describe("sending typing", () => {
  test("one frame per 3 s for the page, whatever the chat; each sealed for its chat", async () => {
    const t = setUp();
    t.secrets.set(OTHER_CHAT, new Uint8Array(32).fill(9));
    t.client.start(t.handlers);
    await settle();
    await t.client.sendTyping(CHAT, "me");
    await t.client.sendTyping(CHAT, "me");
    await t.client.sendTyping(OTHER_CHAT, "me");
    expect(t.typingFrames()).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(2_999);
    await t.client.sendTyping(OTHER_CHAT, "me");
    expect(t.typingFrames()).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    await t.client.sendTyping(OTHER_CHAT, "me");
    const frames = t.typingFrames();
    expect(frames.map((frame) => frame.chatId)).toEqual([CHAT, OTHER_CHAT]);
    expect(frames[0]).toEqual({ type: "ephemeral", chatId: CHAT, payload: expect.stringMatching(/^[A-Za-z0-9_-]+$/) });

    // The receiving side opens it with the same chat secret.
    const receiver = setUp();
    receiver.client.start(receiver.handlers);
    await settle();
    receiver.textTo(receiver.opened[0]!, JSON.stringify(frames[0]));
    await settle(() => receiver.handlers.onTyping.mock.calls.length > 0);
    expect(receiver.handlers.onTyping).toHaveBeenCalledWith(CHAT, "me");
    receiver.client.stop();
    t.client.stop();
  });

  test("nothing is sent with typing off or without an open connection", async () => {
    const t = setUp({ typing: false });
    await t.client.sendTyping(CHAT, "me");
    t.client.start(t.handlers);
    await settle();
    await t.client.sendTyping(CHAT, "me");
    t.settings.typing = true;
    t.closeFrom(t.opened[0]!);
    await t.client.sendTyping(CHAT, "me");
    expect(t.typingFrames()).toEqual([]);
    expect(t.derived).toEqual([]);
    t.client.stop();
  });

  test("a chat without a key rejects, and the attempt still counts for the 3 s", async () => {
    const t = setUp();
    t.client.start(t.handlers);
    await settle();
    await expect(t.client.sendTyping(OTHER_CHAT, "me")).rejects.toThrow("unknown chat group");
    await t.client.sendTyping(CHAT, "me");
    expect(t.typingFrames()).toEqual([]);
    t.client.stop();
  });

  test("forgetting the keys makes the next use derive again", async () => {
    const t = setUp();
    t.client.start(t.handlers);
    await settle();
    await t.client.sendTyping(CHAT, "me");
    await vi.advanceTimersByTimeAsync(3_000);
    await t.client.sendTyping(CHAT, "me");
    expect(t.derived).toEqual([CHAT]);
    t.client.forgetTypingKeys(CHAT);
    await vi.advanceTimersByTimeAsync(3_000);
    await t.client.sendTyping(CHAT, "me");
    expect(t.derived).toEqual([CHAT, CHAT]);
    t.client.stop();
  });
});
