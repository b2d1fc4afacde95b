// The own profile: reading it with the history key, and saving its segments and photos.
import { base64url } from "../codec/base64";
import { readHistoryKey } from "../history-key/vault-key";
import { textTable, translate } from "../i18n";
import type { ProfileKeys } from "../vault";
import { MAX_NAME_CHARS, parseNameSegment, type ProfileName } from "./name-segment";
import { deleteSegment, deletePhoto, fetchPhoto, fetchProfile, postPhoto, putSegment } from "./profile-api";
import { openOwnSegment, sealProfileSegment, UNKNOWN_FORMAT, type SegmentName } from "./segment-sealing";

export const MAX_PROFILE_PHOTOS = 20;
export const MAX_BIO_CHARS = 300;
const MAX_NAME_JSON_CHARS = 200;

export interface ProfilePhoto {
  data: Uint8Array;
  type: string;
}

export interface Profile extends ProfileName {
  bio: string;
  photo?: ProfilePhoto;
}

export interface OwnProfile extends Profile {
  /** The keys of what is stored, in the form peers are given them. */
  keys: ProfileKeys;
}

const encoder = new TextEncoder();
const decoder = new TextDecoder("utf-8", { fatal: true });

async function historyKeyOrFail(): Promise<Uint8Array> {
  const key = await readHistoryKey();
  if (!key) throw new Error(translate("This device does not hold the history key. Log in again."));
  return key;
}

/** Opens one of the own blobs; a damaged or foreign one fails with "profile: unknown format". */
async function openOwn(historyKey: Uint8Array, userId: string, segment: SegmentName, blob: Uint8Array) {
  try {
    return await openOwnSegment(historyKey, userId, segment, blob);
  } catch {
    throw new Error(UNKNOWN_FORMAT);
  }
}

export async function readOwnProfile(userId: string): Promise<OwnProfile> {
  const historyKey = await historyKeyOrFail();
  const record = await fetchProfile(userId);
  const profile: OwnProfile = { first: "", last: "", name: "", bio: "", keys: {} };
  for (const { segment, blob } of record.segments) {
    if (segment !== "name" && segment !== "bio") continue;
    const { key, plain } = await openOwn(historyKey, userId, segment, base64url.decode(blob));
    const text = decoder.decode(plain);
    if (segment === "name") Object.assign(profile, parseNameSegment(text));
    else profile.bio = text;
    profile.keys[segment] = base64url.encode(key);
  }
  const current = record.photos.find((photo) => photo.current);
  if (current) {
    const { key, plain } = await openOwn(historyKey, userId, "photo", await fetchPhoto(userId, current.id));
    profile.photo = { data: plain, type: "image/jpeg" };
    profile.keys.photo = { id: current.id, key: base64url.encode(key) };
  }
  return profile;
}

const LIMIT_TEXTS = textTable({ name: "Names can be up to 64 characters.", bio: "Bios can be up to 300 characters." });

/** Trims and saves one text segment; an empty one is removed. */
export async function saveSegment(userId: string, segment: "name" | "bio", text: string, limit?: number): Promise<void> {
  const trimmed = text.trim();
  if (trimmed.length > (limit ?? (segment === "name" ? MAX_NAME_CHARS : MAX_BIO_CHARS))) throw new Error(translate(LIMIT_TEXTS[segment]));
  if (trimmed === "") return deleteSegment(segment);
  const { blob } = await sealProfileSegment(await historyKeyOrFail(), userId, segment, encoder.encode(trimmed));
  await putSegment(segment, blob);
}

export async function saveName(userId: string, first: string, last: string): Promise<void> {
  const [f, l] = [first.trim(), last.trim()];
  if (f.length > MAX_NAME_CHARS || l.length > MAX_NAME_CHARS) throw new Error(translate("First and last name can be up to 64 characters each."));
  if (f === "" && l === "") return saveSegment(userId, "name", "");
  await saveSegment(userId, "name", JSON.stringify({ f, l }), MAX_NAME_JSON_CHARS);
}

/**
 * Seals and uploads a prepared profile photo (the JPEG of the photo preparation), which becomes the
 * current one. A full profile first loses its last earlier photo; in replace mode the photo that was
 * current goes instead, after the upload (before it when the profile is full). Answers the new photo's id.
 */
export async function uploadProfilePhoto(userId: string, jpeg: Uint8Array, replace = false): Promise<string> {
  const { blob } = await sealProfileSegment(await historyKeyOrFail(), userId, "photo", jpeg);
  const { photos } = await fetchProfile(userId);
  const before = photos.find((photo) => photo.current);
  const full = photos.length >= MAX_PROFILE_PHOTOS;
  // A full profile has no room for the new photo beside the one it replaces, so that one goes first.
  const goesFirst = replace ? (full ? before : undefined) : full ? photos.filter((photo) => !photo.current).pop() : undefined;
  if (goesFirst) await deletePhoto(goesFirst.id);
  const id = await postPhoto(blob);
  if (replace && before && before !== goesFirst) await deletePhoto(before.id);
  return id;
}
