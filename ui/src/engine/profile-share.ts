// Sharing the user's profile keys: with the peer of each direct chat as the privacy settings
// allow, and the keys received from peers with the user's own other devices.
import type { ProfileKeys } from "../message";
import type { Chat } from "./chat";
import { getChat } from "./chat-fetch";
import { listChats, savedMessagesChatId } from "./chats";
import { newDeleteToken } from "./delete-token";
import { mainIdentity } from "./identities";
import { getPrivacy } from "./privacy";
import { reconcileChat } from "./reconcile";
import { sendReceipt } from "./receipts";
import { relationshipWith } from "./relationships";
import { engineSeams } from "./seams";
import { sendInChat } from "./send-content";

export type Audience = "everyone" | "connections" | "nobody" | string;

/** The keys one peer gets: the name always, bio and photo when their setting lets this peer see them. */
export function selectProfileKeys(keys: ProfileKeys, photoPrivacy: Audience, bioPrivacy: Audience, connected: boolean): ProfileKeys {
  const sees = (audience: Audience) => audience === "everyone" || (audience === "connections" && connected);
  const chosen: ProfileKeys = {};
  if (keys.name !== undefined) chosen.name = keys.name;
  if (keys.bio !== undefined && sees(bioPrivacy)) chosen.bio = keys.bio;
  if (keys.photo !== undefined && sees(photoPrivacy)) chosen.photo = keys.photo;
  return chosen;
}

export function recordProfileShared(chatId: string, fingerprint: string): Promise<void> {
  return mainIdentity().vault.update((contents) => {
    contents.profileShared = { ...contents.profileShared, [chatId]: fingerprint };
    return { contents, result: undefined };
  });
}

interface OwnProfile {
  keys: ProfileKeys;
  photo: Audience;
  bio: Audience;
}

let ownProfile: Promise<OwnProfile> | null = null;

function readOwnProfileOnce(): Promise<OwnProfile> {
  if (!ownProfile) {
    const reading = Promise.all([engineSeams.readOwnProfile(mainIdentity().userId), getPrivacy()]).then(([profile, privacy]) => ({
      keys: profile.keys,
      photo: typeof privacy.photo === "string" ? privacy.photo : "connections",
      bio: typeof privacy.bio === "string" ? privacy.bio : "connections",
    }));
    ownProfile = reading;
    reading.catch(() => {
      if (ownProfile === reading) ownProfile = null;
    });
  }
  return ownProfile;
}

export function resetOwnProfileCache(): void {
  ownProfile = null;
}

const sortedDevices = (chat: Chat) => chat.devices.map((device) => device.deviceId).sort();

/** Gives the peer of a direct chat of the main identity the keys it may have, once per keys and devices. */
export async function sharePeerProfile(chat: Chat): Promise<void> {
  if (chat.kind !== "direct" || chat.as !== null || !chat.peer) return;
  const relationship = await relationshipWith(chat.peer.id);
  if (relationship !== "connected" && relationship !== "request_sent") return;
  const [fresh, own] = await Promise.all([getChat(chat.id), readOwnProfileOnce()]);
  const keys = selectProfileKeys(own.keys, own.photo, own.bio, relationship === "connected");
  const fingerprint = JSON.stringify({ keys, devices: sortedDevices(fresh) });
  if ((await mainIdentity().vault.read()).profileShared[chat.id] === fingerprint) return;
  const { hash } = await newDeleteToken();
  await sendInChat(fresh, { content: { v: 1, id: crypto.randomUUID(), t: "profile", keys, at: Date.now() }, tokenHash: hash, quiet: true });
  await recordProfileShared(chat.id, fingerprint);
}

export async function shareProfileWithAll(): Promise<void> {
  resetOwnProfileCache();
  for (const chat of await listChats()) {
    if (chat.as === null) await sharePeerProfile(chat).catch(() => undefined);
  }
}

/** Passes the profile keys received from peers to the user's other devices through Saved Messages. */
export async function syncProfileKeys(): Promise<void> {
  const savedId = savedMessagesChatId();
  if (savedId === null) return;
  const identity = mainIdentity();
  await reconcileChat(await getChat(savedId, identity)).catch(() => undefined);
  const saved = await getChat(savedId, identity);
  const { profileKeys, profileShared } = await identity.vault.read();
  const devices = sortedDevices(saved);
  if (!devices.includes(identity.deviceId) || Object.keys(profileKeys).length === 0 || devices.length < 2) return;
  const fingerprint = JSON.stringify({ people: Object.keys(profileKeys).sort(), devices });
  if (profileShared[savedId] === fingerprint) return;
  await sendReceipt(saved, { kind: "read", upTo: 0, profiles: profileKeys });
  await recordProfileShared(savedId, fingerprint);
}
