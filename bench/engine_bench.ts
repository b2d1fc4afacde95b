// Runs in Node through vite-node (see bench/engine): the engine page in Chromium against the local
// service over TLS, and prints one JSON line of timings in milliseconds.
import { startWorld, type Client } from "../ui/engine-browser/world";
import type { EnginePageHarness } from "../ui/harness/engine/main";

const SENDERS = 10;
const PER_SENDER = 100;
const LATENCY_RUNS = Number.parseInt(process.env.VELMOR_BENCH_RUNS ?? "40", 10);

const openChatWith = (client: Client, username: string) =>
  client.run(async (harness, name: string) => (await harness.engine.openChatWithUsername(name)).id, username);

const epochOf = (client: Client, chatId: string) =>
  client.run(
    (harness, id: string) =>
      harness.core.withDeviceReadOnly((device) => device.epoch(harness.message.groupIdOf(id))).catch(() => -1),
    chatId,
  );

/** Drains both until their groups of the chat stand at the same epoch. */
async function converge(clients: Client[], chatId: string): Promise<void> {
  for (let round = 0; round < 30; round += 1) {
    const epochs = await Promise.all(clients.map((client) => epochOf(client, chatId)));
    if (epochs[0]! >= 0 && epochs.every((epoch) => epoch === epochs[0])) return;
    for (const client of clients) await client.run((harness) => harness.engine.processInbox()).catch(() => undefined);
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  throw new Error(`chat ${chatId} did not converge`);
}

const percentile = (values: number[], at: number) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * at))]!;

/** Each send's latency, and how long its request to the service took within it. */
async function sendMany(client: Client, chatId: string, count: number): Promise<{ took: number[]; requests: number[] }> {
  return client.run(
    async (harness, arg: { chatId: string; count: number }) => {
      const chat = await harness.engine.getChat(arg.chatId);
      const { api } = harness.engine.mainIdentity();
      const post = api.POST;
      let requestMs = 0;
      api.POST = ((...args: Parameters<typeof post>) => {
        const start = performance.now();
        return post.apply(api, args).finally(() => {
          if (args[0] === "/v1/messages/send") requestMs += performance.now() - start;
        });
      }) as typeof post;
      const took: number[] = [];
      const requests: number[] = [];
      try {
        for (let n = 0; n < arg.count; n += 1) {
          requestMs = 0;
          const start = performance.now();
          await harness.engine.sendText(chat, `message ${n}`);
          took.push(performance.now() - start);
          requests.push(requestMs);
        }
      } finally {
        api.POST = post;
      }
      return { took, requests };
    },
    { chatId, count },
  );
}

/** Medians of a bare authenticated request of the page, as the engine's own calls make it. */
const roundTrips = (client: Client, count: number) =>
  client.run(async (harness, runs: number) => {
    const identity = harness.engine.mainIdentity();
    const took: number[] = [];
    for (let n = 0; n < runs; n += 1) {
      const start = performance.now();
      await identity.api.GET("/v1/accounts/me");
      took.push(performance.now() - start);
    }
    return took;
  }, count);

async function drainTimings(receiver: Client) {
  return receiver.run(async (harness) => {
    const identity = harness.engine.mainIdentity();
    const { deviceState } = await harness.vault.vault.read();
    const payloads: string[] = [];
    for (let after = 0; ; ) {
      const { data } = await identity.api.GET("/v1/messages/inbox", { params: { query: { after, limit: 100 } } });
      const items = data?.items ?? [];
      if (items.length === 0) break;
      for (const item of items) if (item.kind === "app" && item.payload) payloads.push(item.payload);
      after = items.at(-1)!.seq;
    }
    let received = 0;
    harness.engine.onEngineEvent("message", () => {
      received += 1;
    });
    const engineStart = performance.now();
    await harness.engine.processInbox();
    const engineMs = performance.now() - engineStart;
    const device = harness.core.CoreDevice.restore(deviceState!);
    const bytes = payloads.map((payload) => harness.base64url.decode(payload));
    const rawStart = performance.now();
    for (const payload of bytes) device.process(payload);
    const rawMs = performance.now() - rawStart;
    device.free();
    return { engineMs, rawMs, received, items: payloads.length };
  });
}

/** The receiver's "message" events by message id, at the page's high-resolution wall time. */
interface Arrivals {
  arrivals: Map<string, number>;
  waiting: Map<string, (at: number) => void>;
}

const watchArrivals = (receiver: Client) =>
  receiver.run((harness) => {
    const page = window as unknown as Arrivals;
    page.arrivals = new Map();
    page.waiting = new Map();
    harness.engine.onEngineEvent("message", (entry) => {
      const at = performance.timeOrigin + performance.now();
      page.arrivals.set(entry.messageId, at);
      page.waiting.get(entry.messageId)?.(at);
    });
  });

const arrivalOf = (receiver: Client, messageId: string) =>
  receiver.run(
    (_harness, id: string) => {
      const page = window as unknown as Arrivals;
      const at = page.arrivals.get(id);
      if (at !== undefined) return at;
      return new Promise<number>((resolve) => {
        page.waiting.set(id, resolve);
        setTimeout(() => resolve(Number.NaN), 10_000);
      });
    },
    messageId,
  );

const sendForDelivery = (sender: Client, chatId: string) =>
  sender.run(
    async (harness, id: string) => {
      const entry = await harness.engine.sendText(await harness.engine.getChat(id), "delivery");
      return { messageId: entry.messageId, resolvedAt: performance.timeOrigin + performance.now() };
    },
    chatId,
  );

/**
 * Send resolved to the receiver's "message" event. `drain` "driver": the receiver drains at the
 * test driver's call once the send resolved, so two browser-driver hops lie in the path; "socket":
 * it drains on its realtime socket's "inbox" frames, as the app shell has it.
 */
async function deliveries(sender: Client, receiver: Client, chatId: string, runs: number, drain: "driver" | "socket"): Promise<number[]> {
  const took: number[] = [];
  for (let n = 0; n < runs; n += 1) {
    const { messageId, resolvedAt } = await sendForDelivery(sender, chatId);
    if (drain === "driver") await receiver.run((harness) => harness.engine.processInbox());
    took.push((await arrivalOf(receiver, messageId)) - resolvedAt);
  }
  return took;
}

/** Connects the receiver's realtime socket and waits until a text arrives through it. */
async function listen(sender: Client, receiver: Client, chatId: string): Promise<void> {
  await receiver.run((harness) => (harness as EnginePageHarness).listen());
  for (let attempt = 0; attempt < 50; attempt += 1) {
    const { messageId } = await sendForDelivery(sender, chatId);
    if (Number.isFinite(await arrivalOf(receiver, messageId))) return;
  }
  throw new Error("the receiver's realtime socket delivered nothing");
}

const world = await startWorld();
try {
  const bob = await world.account("bob");
  const receiver = await world.client("receiver", bob);
  const senders: Client[] = [];
  const chats: string[] = [];
  for (let n = 0; n < SENDERS; n += 1) {
    const tokens = await world.account(`sender${n}`);
    const sender = await world.client(`sender${n}`, tokens);
    const chatId = await openChatWith(sender, "bob");
    await converge([sender, receiver], chatId);
    senders.push(sender);
    chats.push(chatId);
  }
  await Promise.all(senders.map((sender, n) => sendMany(sender, chats[n]!, PER_SENDER)));
  const drain = await drainTimings(receiver);

  const [sender] = senders;
  const bare = await roundTrips(sender!, LATENCY_RUNS);
  const { took: sends, requests } = await sendMany(sender!, chats[0]!, LATENCY_RUNS);
  const ownShare = sends.map((took, n) => took - (requests[n] ?? 0));
  await watchArrivals(receiver);
  const drivenDelivery = await deliveries(sender!, receiver, chats[0]!, LATENCY_RUNS, "driver");
  await listen(sender!, receiver, chats[0]!);
  const delivered = await deliveries(sender!, receiver, chats[0]!, LATENCY_RUNS, "socket");
  console.log(
    JSON.stringify({
      ...drain,
      roundTrip: percentile(bare, 0.5),
      sendMedian: percentile(sends, 0.5),
      sendP95: percentile(sends, 0.95),
      requestMedian: percentile(requests, 0.5),
      requestP95: percentile(requests, 0.95),
      ownMedian: percentile(ownShare, 0.5),
      ownP95: percentile(ownShare, 0.95),
      deliveryMedian: percentile(delivered, 0.5),
      deliveryP95: percentile(delivered, 0.95),
      drivenDeliveryMedian: percentile(drivenDelivery, 0.5),
    }),
  );
} finally {
  await world.close();
}
