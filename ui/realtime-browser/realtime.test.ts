// The realtime client on the test-only realtime page in Chromium: the fake shell carries its API
// calls and its socket to the local service over TLS, the wasm core derives the typing keys from
// real MLS groups, and the page clock measures the waits.
import { createHash, randomBytes } from "node:crypto";
import { resolve } from "node:path";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test } from "vitest";
import type { Profile } from "../browser/browser-profile";
import type { PageServer } from "../browser/page-server";
import type { TestService } from "../session-browser/local-service";
import { expectCleanPages, startTwoProfiles, type TwoProfiles } from "../session-browser/two-profiles";
import type { RealtimeHarness } from "../harness/realtime/main";

const HARNESS_DIST = resolve(process.env.VELMOR_UI_HARNESS_DIST ?? "../build/ui-harness");
const START = new Date("2027-03-01T09:00:00Z").getTime();

interface Account {
  userId: string;
  accessToken: string;
  refreshToken: string;
}

let service: TestService;
let pages: PageServer;
let first: Profile;
let second: Profile;
let started: TwoProfiles | undefined;

declare global {
  interface Window {
    velmorRealtime?: RealtimeHarness;
  }
}

/** Loads the realtime page afresh, its clock installed and paused at `START` so that only the test moves it. */
async function openPage(profile: Profile): Promise<void> {
  await profile.page.clock.install({ time: START - 1_000 });
  await profile.page.clock.pauseAt(START);
  await profile.page.goto(`${pages.origin}/harness/realtime/`);
  await profile.page.waitForFunction(() => window.velmorRealtime !== undefined);
}

async function account(username: string): Promise<Account> {
  const made = (await service.control("POST", "/test/accounts", { username })) as {
    user: { id: string };
    session: { accessToken: string; refreshToken: string };
  };
  return { userId: made.user.id, ...made.session };
}

const connections = async () => (await service.control("GET", "/test/realtime/connections")) as Array<{ userId: string }>;
const connectCalls = (profile: Profile) => profile.shell.callsOf("plugin:websocket|connect");
const typingSends = (profile: Profile) =>
  profile.shell.callsOf("plugin:websocket|send").filter((args) => (args.message as { type: string }).type === "Text");

/** Waits (in real time) until the check holds. */
async function until(check: () => boolean | Promise<boolean>, what: string, ms = 10_000): Promise<void> {
  const end = Date.now() + ms;
  while (!(await check())) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((done) => setTimeout(done, 25));
  }
}

/** A moment of real time in which nothing should happen. */
const quietMoment = () => new Promise((done) => setTimeout(done, 400));

const heard = (profile: Profile) => profile.page.evaluate(() => structuredClone(window.velmorRealtime!.heard));

beforeAll(async () => {
  started = await startTwoProfiles(HARNESS_DIST);
  ({ service, pages, first, second } = started);
});

afterAll(() => started?.close());

beforeEach(async () => {
  await service.control("POST", "/test/reset");
  await service.control("POST", "/test/realtime/refuse", { count: 0 });
  for (const profile of [first, second]) {
    profile.shell.keychain.clear();
    profile.shell.calls.length = 0;
    await openPage(profile);
  }
});

afterEach(async () => {
  for (const profile of [first, second]) await profile.page.evaluate(() => window.velmorRealtime?.realtime.stopRealtime());
  expectCleanPages(first, second);
});

/** The page holds the account's session: the access token in memory, the refresh token in the keychain. */
async function signInPage(profile: Profile, who: Account, { device = false } = {}): Promise<string | null> {
  profile.shell.keychain.set("refresh-token", who.refreshToken);
  if (device) {
    return profile.page.evaluate(
      ([userId, tokens]) => window.velmorRealtime!.signIn(userId, tokens),
      [who.userId, { accessToken: who.accessToken, refreshToken: who.refreshToken }] as const,
    );
  }
  await profile.page.evaluate((token) => window.velmorRealtime!.storeSession({ accessToken: token }), who.accessToken);
  return null;
}

const start = (profile: Profile) =>
  profile.page.evaluate(() => {
    const harness = window.velmorRealtime!;
    harness.realtime.startRealtime(harness.handlers);
  });

describe("the connection", () => {
  test("an expired access token is refreshed by the accounts request, so the socket's one header carries the new one", async () => {
    const ann = await account("ann");
    await signInPage(first, ann);
    await service.control("POST", "/test/clock", { advanceSeconds: 16 * 60 });
    await start(first);
    await until(async () => (await connections()).length === 1, "the socket");

    const fresh = await first.page.evaluate(() => window.velmorRealtime!.accessToken());
    expect(fresh).not.toBe(ann.accessToken);
    expect(connectCalls(first)).toHaveLength(1);
    expect(connectCalls(first)[0]!.config).toEqual({ headers: [["Authorization", `Bearer ${fresh}`]] });
    const paths = (await service.requests()).map((request) => `${request.method} ${request.path}`);
    expect(paths.filter((path) => !path.startsWith("POST /test") && !path.startsWith("GET /test"))).toEqual([
      "GET /v1/accounts/me",
      "POST /v1/auth/refresh",
      "GET /v1/accounts/me",
    ]);
    expect(await heard(first)).toMatchObject({ inbox: 1, official: 1 });
  });

  test("five refused upgrades wait 1, 2, 4, 8 and 16 s on the page clock; the open resets the wait and syncs", async () => {
    const ann = await account("ann");
    await signInPage(first, ann);
    await service.control("POST", "/test/realtime/refuse", { count: 5 });
    await start(first);
    await until(() => connectCalls(first).length === 1, "the first attempt");
    for (const wait of [1_000, 2_000, 4_000, 8_000, 16_000]) {
      const attempts = connectCalls(first).length;
      await quietMoment(); // the refusal reaches the page, which sets its wait
      await first.page.clock.runFor(wait - 1);
      await quietMoment();
      expect(connectCalls(first)).toHaveLength(attempts);
      await first.page.clock.runFor(1);
      await until(() => connectCalls(first).length === attempts + 1, `the attempt after ${wait} ms`);
    }
    await until(async () => (await connections()).length === 1, "the sixth attempt's socket");
    await until(async () => (await heard(first)).official === 1, "the sync after the open");
    expect(await heard(first)).toMatchObject({ inbox: 1, official: 1 });

    await service.control("POST", "/test/realtime/close", { userId: ann.userId });
    await until(async () => (await connections()).length === 0, "the close");
    await quietMoment();
    await first.page.clock.runFor(999);
    await quietMoment();
    expect(connectCalls(first)).toHaveLength(6);
    await first.page.clock.runFor(1);
    await until(async () => (await connections()).length === 1, "the reconnect after 1 s");
    await until(async () => (await heard(first)).inbox === 2, "the second sync");
  });

  test("restarts, also while an attempt is under way, and the engine's reopening leave one socket", async () => {
    const ann = await account("ann");
    await signInPage(first, ann);
    await first.page.evaluate(() => {
      const { realtime, handlers } = window.velmorRealtime!;
      realtime.startRealtime(handlers);
      realtime.restartRealtime();
      realtime.restartRealtime();
    });
    await until(() => connectCalls(first).length === 3, "three attempts");
    await until(async () => (await connections()).length === 1, "one socket");
    // New personas: the engine asks for the socket to be reopened.
    await first.page.evaluate(() => window.velmorRealtime!.engineHooks.reopenRealtime());
    await until(() => connectCalls(first).length === 4, "the attempt of the reopening");
    await quietMoment();
    await first.page.clock.runFor(60_000);
    await quietMoment();
    expect(await connections()).toHaveLength(1);
    expect(connectCalls(first)).toHaveLength(4);
  });
});

/** base64url of a hand-built MLS commit's clear header, as the service reads it; the rest stands for the sealed part. */
function commitHeader(chatId: string, epoch: number): string {
  const vector = (bytes: Buffer) => Buffer.concat([Buffer.from([bytes.length]), bytes]);
  const u64 = Buffer.alloc(8);
  u64.writeBigUInt64BE(BigInt(epoch));
  const group = Buffer.from(chatId.replaceAll("-", ""), "hex");
  return Buffer.concat([Buffer.from([0, 1, 0, 2]), vector(group), u64, Buffer.from([3]), vector(Buffer.alloc(0)), vector(randomBytes(24)), vector(randomBytes(24))]).toString("base64url");
}

describe("typing indicators", () => {
  /** Ann and Bob with devices on the two pages, in one direct chat both of the service and of a real MLS group at epoch 1. */
  async function chatOfTwo() {
    const ann = await account("ann");
    const bob = await account("bob");
    await signInPage(first, ann, { device: true });
    const bobDevice = (await signInPage(second, bob, { device: true }))!;
    const { id: chatId } = (await service.asUser(ann.accessToken, "POST", "/v1/chats/direct", { userId: bob.userId })) as { id: string };
    await service.asUser(ann.accessToken, "POST", "/v1/messages/commit", {
      chatId,
      epoch: 0,
      payload: commitHeader(chatId, 0),
      addDevices: [bobDevice],
      welcomes: [{ deviceId: bobDevice, payload: Buffer.from([0, 1, 0, 3, 0, 1, ...randomBytes(24)]).toString("base64url") }],
    });
    await first.page.evaluate((chat) => window.velmorRealtime!.group.create(chat), chatId);
    const keyPackage = await second.page.evaluate(() => window.velmorRealtime!.group.keyPackage());
    const added = await first.page.evaluate(([chat, kp]) => window.velmorRealtime!.group.add(chat, kp), [chatId, keyPackage] as const);
    await second.page.evaluate((welcome) => window.velmorRealtime!.group.join(welcome), added.welcome);
    for (const profile of [first, second]) await start(profile);
    await until(async () => (await connections()).length === 2, "both sockets");
    return { ann, bob, chatId };
  }

  /** Ann adds a third device to the group: both pages move to the next epoch. */
  async function nextEpoch(chatId: string): Promise<number> {
    const stranger = await first.page.evaluate(() => window.velmorRealtime!.group.strangerKeyPackage());
    const added = await first.page.evaluate(([chat, kp]) => window.velmorRealtime!.group.add(chat, kp), [chatId, stranger] as const);
    await second.page.evaluate((commit) => window.velmorRealtime!.group.process(commit), added.commit);
    const epochs = await Promise.all([first, second].map((profile) => profile.page.evaluate((chat) => window.velmorRealtime!.group.epoch(chat), chatId)));
    expect(epochs[0]).toBe(epochs[1]);
    return epochs[0]!;
  }

  const sendTyping = (profile: Profile, chatId: string, userId: string) =>
    profile.page.evaluate(([chat, user]) => window.velmorRealtime!.realtime.sendTyping(chat, user), [chatId, userId] as const);
  const typingHeard = async (profile: Profile) => (await heard(profile)).typing;

  test("one frame per 3 s for the page; an older epoch's frame is dropped, a current one shown over a stale cached key", async () => {
    const { ann, chatId } = await chatOfTwo();
    expect(await first.page.evaluate((chat) => window.velmorRealtime!.group.epoch(chat), chatId)).toBe(1);

    await sendTyping(first, chatId, ann.userId);
    await sendTyping(first, chatId, ann.userId);
    await sendTyping(first, randomBytes(16).toString("hex").replace(/(.{8})(.{4})(.{4})(.{4})/, "$1-$2-$3-$4-"), ann.userId);
    await until(async () => (await typingHeard(second)).length === 1, "Bob seeing Ann type");
    expect(await typingHeard(second)).toEqual([[chatId, ann.userId]]);
    expect(typingSends(first)).toHaveLength(1);

    // Epoch 2: Bob's key is current (the engine drops it as the commit is merged), Ann still seals with epoch 1's.
    expect(await nextEpoch(chatId)).toBe(2);
    await second.page.evaluate((chat) => window.velmorRealtime!.engineHooks.dropTypingKeys(chat), chatId);
    await first.page.clock.runFor(3_000);
    await sendTyping(first, chatId, ann.userId);
    expect(typingSends(first)).toHaveLength(2);
    await quietMoment();
    await quietMoment();
    expect(await typingHeard(second)).toHaveLength(1);

    // Epoch 3: Ann seals with the current key, Bob's cached one is epoch 2's; his second attempt derives afresh.
    expect(await nextEpoch(chatId)).toBe(3);
    await first.page.evaluate(() => window.velmorRealtime!.realtime.forgetTypingKeys());
    await first.page.clock.runFor(3_000);
    await sendTyping(first, chatId, ann.userId);
    await until(async () => (await typingHeard(second)).length === 2, "the current epoch's frame");
  });

  test("typing indicators off: none sent, none shown", async () => {
    const { ann, bob, chatId } = await chatOfTwo();
    const privacy = (await service.asUser(bob.accessToken, "GET", "/v1/privacy")) as Record<string, unknown>;
    await service.asUser(bob.accessToken, "PUT", "/v1/privacy", { ...privacy, typingIndicators: false });
    await second.page.evaluate(() => window.velmorRealtime!.reloadPrivacySummary());
    await sendTyping(first, chatId, ann.userId);
    expect(typingSends(first)).toHaveLength(1);
    await quietMoment();
    await quietMoment();
    expect(await typingHeard(second)).toEqual([]);

    await service.asUser(ann.accessToken, "PUT", "/v1/privacy", { ...privacy, typingIndicators: false });
    await first.page.evaluate(() => window.velmorRealtime!.reloadPrivacySummary());
    await first.page.clock.runFor(3_000);
    await sendTyping(first, chatId, ann.userId);
    await sendTyping(second, chatId, bob.userId);
    expect(typingSends(first)).toHaveLength(1);
    expect(typingSends(second)).toHaveLength(0);
  });
});
