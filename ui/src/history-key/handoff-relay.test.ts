// Both sides of the hand-off over an in-memory relay that stands in for the service.
import { beforeEach, describe, expect, it, vi } from "vitest";
import { base64url } from "../codec/base64";
import { errorBody, installFakeShell, json, type FakeShell } from "../session/testing/fake-shell";

const keys = vi.hoisted(() => ({ held: null as Uint8Array | null, stored: [] as Uint8Array[] }));
vi.mock("./vault-key", () => ({
  readHistoryKey: async () => keys.held,
  hasHistoryKey: async () => keys.held !== null,
  storeHistoryKey: async (key: Uint8Array) => {
    keys.stored.push(key);
  },
}));

interface Relay {
  publicKey?: string;
  commit?: string;
  reveal?: string;
  answer?: string;
  reply?: string;
  revealStatus: number;
  log: string[];
}

let shell: FakeShell;
let relay: Relay;

function serve(request: Request, body: Record<string, string>): Response {
  const path = new URL(request.url).pathname;
  relay.log.push(`${request.method} ${path}`);
  switch (`${request.method} ${path}`) {
    case "POST /v1/sessions/key-request":
      Object.assign(relay, { publicKey: body.publicKey, commit: body.commit, reveal: undefined, answer: undefined, reply: undefined });
      return new Response(null, { status: 204 });
    case "GET /v1/sessions/key-request":
      return json(200, { answer: relay.answer, reply: relay.reply });
    case "DELETE /v1/sessions/key-request":
      return new Response(null, { status: 204 });
    case "POST /v1/sessions/key-reveal":
      if (relay.revealStatus !== 204) return errorBody(relay.revealStatus, "not_found");
      relay.reveal = body.nonce;
      return new Response(null, { status: 204 });
    case "POST /v1/sessions/s-new/key-answer":
      relay.answer = body.answer;
      return new Response(null, { status: 204 });
    case "POST /v1/sessions/s-new/history-key":
      relay.reply = body.sealed;
      return new Response(null, { status: 204 });
  }
  return errorBody(404, "not_found");
}

beforeEach(async () => {
  vi.resetModules();
  keys.held = crypto.getRandomValues(new Uint8Array(32));
  keys.stored = [];
  relay = { revealStatus: 204, log: [] };
  shell = await installFakeShell();
  shell.http = async (request) => serve(request, request.method === "GET" || request.method === "DELETE" ? {} : await request.json());
});

async function sides() {
  const requesting = await import("./key-request");
  const answering = await import("./key-answer");
  return { ...requesting, ...answering };
}

/** The requesting side's request, answered by the other side as it reads the session list. */
async function answered() {
  const side = await sides();
  const request = await side.startKeyRequest();
  const answer = await side.answerKeyRequest("s-new", relay.publicKey!, relay.commit!);
  return { side, request, answer };
}

describe("the hand-off", () => {
  it("shows the same code on both screens and opens the key only after the user confirmed it", async () => {
    const { side, request, answer } = await answered();
    expect(await side.pollKeyRequest(request, "u1")).toBe(false);
    expect(relay.reveal).toBe(base64url.encode(request.req.nonce));
    const code = await side.answerCode(answer, relay.reveal!);
    expect(request.code).toMatch(/^\d{3} \d{3}$/);
    expect(code).toBe(request.code);

    // The reply arrives before "Yes, same code": it stays closed.
    expect(await side.sendHistoryKey(answer, "u1")).toBe(true);
    expect(await side.pollKeyRequest(request, "u1")).toBe(false);
    expect(keys.stored).toEqual([]);

    request.confirmed = true;
    expect(await side.pollKeyRequest(request, "u1")).toBe(true);
    expect(keys.stored).toEqual([keys.held]);
  });

  it("reveals once, however many polls follow", async () => {
    const { side, request } = await answered();
    await side.pollKeyRequest(request, "u1");
    await side.pollKeyRequest(request, "u1");
    expect(relay.log.filter((line) => line.endsWith("/key-reveal"))).toHaveLength(1);
  });

  it("ignores an answer of 47 bytes: no reveal and no code", async () => {
    const side = await sides();
    const request = await side.startKeyRequest();
    relay.answer = base64url.encode(new Uint8Array(47));
    expect(await side.pollKeyRequest(request, "u1")).toBe(false);
    expect(request.code).toBeUndefined();
    expect(relay.reveal).toBeUndefined();
    expect(relay.log).not.toContain("POST /v1/sessions/key-reveal");
  });

  it("still shows the code when the reveal is answered 404", async () => {
    relay.revealStatus = 404;
    const { side, request } = await answered();
    expect(await side.pollKeyRequest(request, "u1")).toBe(false);
    expect(request.code).toMatch(/^\d{3} \d{3}$/);
  });

  it("fails the poll on another reveal failure and reveals again on the next", async () => {
    relay.revealStatus = 500;
    const { side, request } = await answered();
    await expect(side.pollKeyRequest(request, "u1")).rejects.toMatchObject({ status: 500 });
    expect(request.code).toBeUndefined();
    relay.revealStatus = 204;
    await side.pollKeyRequest(request, "u1");
    expect(request.code).toMatch(/^\d{3} \d{3}$/);
  });

  it("refuses a reveal that does not match the commit and seals nothing", async () => {
    const { side, answer } = await answered();
    expect(await side.answerCode(answer, base64url.encode(new Uint8Array(16)))).toBeNull();
    expect(await side.answerCode(answer, "not base64url!")).toBeNull();
  });

  it("drops a reply sealed for another user and waits for another", async () => {
    const { side, request, answer } = await answered();
    await side.pollKeyRequest(request, "u1");
    request.confirmed = true;
    await side.sendHistoryKey(answer, "someone-else");
    expect(await side.pollKeyRequest(request, "u1")).toBe(false);
    expect(request.reply).toBeUndefined();
    await side.sendHistoryKey(answer, "u1");
    expect(await side.pollKeyRequest(request, "u1")).toBe(true);
  });

  it("sends nothing from a device without the key", async () => {
    const { side, answer } = await answered();
    keys.held = null;
    expect(await side.sendHistoryKey(answer, "u1")).toBe(false);
    expect(relay.reply).toBeUndefined();
  });

  it("withdraws the request, ignoring a failure, and a new request waits for the withdrawal", async () => {
    const side = await sides();
    shell.http = (request) => {
      relay.log.push(`${request.method} ${new URL(request.url).pathname}`);
      return request.method === "DELETE" ? Promise.reject(new Error("offline")) : json(200, {});
    };
    const cancel = side.cancelKeyRequest();
    const started = side.startKeyRequest();
    await cancel;
    await started;
    expect(relay.log).toEqual(["DELETE /v1/sessions/key-request", "POST /v1/sessions/key-request"]);
  });
});
