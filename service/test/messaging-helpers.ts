// Shared pieces of the messaging tests: signed-in people with registered devices, and hand-built MLS messages.
import { createHash, randomBytes } from "node:crypto";
import type { Answer } from "./helpers.ts";

export const b64 = (bytes: Uint8Array) => Buffer.from(bytes).toString("base64url");

/** An opaque<V> vector with the minimal varint length. */
function vector(bytes: Buffer): Buffer {
  const n = bytes.length;
  const prefix = n < 64 ? Buffer.from([n]) : n < 16384 ? Buffer.from([0x40 | (n >> 8), n & 0xff]) : Buffer.from([0x80 | (n >>> 24), (n >> 16) & 0xff, (n >> 8) & 0xff, n & 0xff]);
  return Buffer.concat([prefix, bytes]);
}

const u16 = (value: number) => Buffer.from([value >> 8, value & 0xff]);
const u64 = (value: number) => {
  const bytes = Buffer.alloc(8);
  bytes.writeBigUInt64BE(BigInt(value));
  return bytes;
};

export const groupIdOf = (chatId: string) => Buffer.from(chatId.replaceAll("-", ""), "hex");

const CONTENT = { application: 1, proposal: 2, commit: 3 } as const;
const SENDER = { member: 1, external: 2, new_member_proposal: 3, new_member_commit: 4 } as const;
const MLS10 = u16(1);
const tail = () => randomBytes(24); // stands for the encrypted or signed rest

/** Hand-built MLSMessages: only their clear headers are real. */
export const mls = {
  privateMessage(chatId: string, epoch: number, contentType: keyof typeof CONTENT = "application"): string {
    return b64(Buffer.concat([MLS10, u16(2), vector(groupIdOf(chatId)), u64(epoch), Buffer.from([CONTENT[contentType]]), vector(Buffer.alloc(0)), vector(tail()), vector(tail())]));
  },
  publicMessage(chatId: string, epoch: number, sender: keyof typeof SENDER, contentType: keyof typeof CONTENT = "commit"): string {
    const senderBytes = sender === "member" || sender === "external" ? Buffer.from([SENDER[sender], 0, 0, 0, 1]) : Buffer.from([SENDER[sender]]);
    return b64(Buffer.concat([MLS10, u16(1), vector(groupIdOf(chatId)), u64(epoch), senderBytes, vector(Buffer.alloc(0)), Buffer.from([CONTENT[contentType]]), tail()]));
  },
  commit(chatId: string, epoch: number): string {
    return mls.privateMessage(chatId, epoch, "commit");
  },
  externalCommit(chatId: string, epoch: number): string {
    return mls.publicMessage(chatId, epoch, "new_member_commit");
  },
  welcome(): string {
    return b64(Buffer.concat([MLS10, u16(3), u16(1), tail()]));
  },
  groupInfo(chatId: string, epoch: number): string {
    return b64(Buffer.concat([MLS10, u16(4), MLS10, u16(1), vector(groupIdOf(chatId)), u64(epoch), tail()]));
  },
};

/** An MLS basic credential naming the identity. */
export const credentialOf = (identity: string) => b64(Buffer.concat([u16(1), vector(Buffer.from(identity, "utf8"))]));

type Call = (method: string, path: string, body?: unknown, token?: string) => Promise<Answer>;

export interface Client {
  userId: string;
  token: string;
  persona?: string;
  deviceId: string;
  signatureKey: string;
  /** An API request as this identity (with "X-Persona" for a persona). */
  call(method: string, path: string, body?: unknown): Promise<Answer>;
}

/** Helpers over one test service: people with sessions and registered devices. */
export function messagingPeople(url: () => string, call: Call) {
  async function request(method: string, path: string, body: unknown, token: string, persona?: string): Promise<Answer> {
    const headers: Record<string, string> = { Authorization: `Bearer ${token}` };
    if (body !== undefined) headers["Content-Type"] = "application/json";
    if (persona !== undefined) headers["X-Persona"] = persona;
    const response = await fetch(url() + path, { method, headers, ...(body !== undefined ? { body: JSON.stringify(body) } : {}) });
    const text = await response.text();
    return { status: response.status, headers: response.headers, body: text === "" ? undefined : JSON.parse(text) };
  }

  /** Registers the session's device of the identity and returns a client for it. */
  async function withDevice(userId: string, token: string, persona?: string): Promise<Client> {
    const identity = persona ?? userId;
    const signatureKey = b64(randomBytes(32));
    const registered = await request("POST", "/v1/devices", { signatureKey, credential: credentialOf(identity) }, token, persona);
    if (registered.status !== 200) throw new Error(`device registration failed: ${JSON.stringify(registered.body)}`);
    const client: Client = {
      userId: identity,
      token,
      deviceId: registered.body.deviceId,
      signatureKey,
      call: (method, path, body) => request(method, path, body, token, persona),
    };
    if (persona) client.persona = persona;
    return client;
  }

  /** A new account with a session and its device. */
  async function person(username: string): Promise<Client> {
    const { user, session } = (await call("POST", "/test/accounts", { username })).body;
    return withDevice(user.id, session.accessToken);
  }

  /** Another session (another computer) of the same account, with its own device. */
  async function secondDevice(of: Client): Promise<Client> {
    const session = (await call("POST", "/test/sessions", { userId: of.userId })).body;
    return withDevice(of.userId, session.accessToken);
  }

  /** The account's persona for the target, with a device of its own in the same session. */
  async function persona(of: Client, targetUsername: string): Promise<Client> {
    const made = await of.call("POST", "/v1/anonymous", { username: targetUsername });
    if (made.status !== 200) throw new Error(`persona failed: ${JSON.stringify(made.body)}`);
    return withDevice(of.userId, of.token, made.body.id);
  }

  return { request, person, secondDevice, persona };
}

/** Commits the devices into the chat at its epoch, each with a welcome; answers the commit's answer. */
export function addToChat(by: Client, chatId: string, epoch: number, devices: Client[]) {
  return by.call("POST", "/v1/messages/commit", {
    chatId,
    epoch,
    payload: mls.commit(chatId, epoch),
    addDevices: devices.map((device) => device.deviceId),
    welcomes: devices.map((device) => ({ deviceId: device.deviceId, payload: mls.welcome() })),
  });
}

/** The items of the client's inbox after `after`. */
export async function inboxOf(client: Client, after = 0) {
  const answer = await client.call("GET", `/v1/messages/inbox?after=${after}`);
  return answer.body.items as Array<{ seq: number; kind: string; chatId: string; messageId?: string; payload?: string }>;
}

/** A fresh delete token and the hash a send carries. */
export const deleteToken = () => {
  const token = randomBytes(32);
  return { token: b64(token), hash: createHash("sha256").update(token).digest("base64url") };
};
