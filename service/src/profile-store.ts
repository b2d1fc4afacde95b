// Sealed profiles: per account the name and bio segments and up to 20 photos, newest first.
import { randomUUID } from "node:crypto";

export const PROFILE_SEGMENTS = ["name", "bio"] as const;
export type ProfileSegment = (typeof PROFILE_SEGMENTS)[number];

export const MAX_SEGMENT_BYTES = 4096;
/** A photo of at most 524,224 bytes, sealed: version, salt and IV (29 bytes) and the tag (16). */
export const MAX_PHOTO_BYTES = 524_224 + 45;
export const MAX_PHOTOS = 20;

interface StoredPhoto {
  id: string;
  blob: Buffer;
}

interface StoredProfile {
  segments: Map<ProfileSegment, Buffer>;
  photos: StoredPhoto[];
  current: string | null;
}

export class ProfileStore {
  private readonly profiles = new Map<string, StoredProfile>();

  clear(): void {
    this.profiles.clear();
  }

  forget(accountId: string): void {
    this.profiles.delete(accountId);
  }

  private of(accountId: string): StoredProfile {
    let profile = this.profiles.get(accountId);
    if (!profile) {
      profile = { segments: new Map(), photos: [], current: null };
      this.profiles.set(accountId, profile);
    }
    return profile;
  }

  view(accountId: string) {
    const profile = this.profiles.get(accountId);
    if (!profile) return { segments: [], photos: [] };
    return {
      segments: PROFILE_SEGMENTS.flatMap((segment) => {
        const blob = profile.segments.get(segment);
        return blob ? [{ segment, blob: blob.toString("base64url") }] : [];
      }),
      photos: profile.photos.map((photo) => ({ id: photo.id, current: photo.id === profile.current })),
    };
  }

  putSegment(accountId: string, segment: ProfileSegment, blob: Buffer): void {
    this.of(accountId).segments.set(segment, blob);
  }

  /** False when there was no such segment. */
  deleteSegment(accountId: string, segment: ProfileSegment): boolean {
    return this.profiles.get(accountId)?.segments.delete(segment) ?? false;
  }

  /** The new photo's id, or undefined while the profile is full. */
  addPhoto(accountId: string, blob: Buffer): string | undefined {
    const profile = this.of(accountId);
    if (profile.photos.length >= MAX_PHOTOS) return undefined;
    const photo = { id: randomUUID(), blob };
    profile.photos.unshift(photo);
    profile.current = photo.id;
    return photo.id;
  }

  photo(accountId: string, photoId: string): Buffer | undefined {
    return this.profiles.get(accountId)?.photos.find((photo) => photo.id === photoId)?.blob;
  }

  /** False when the account has no such photo. */
  setCurrent(accountId: string, photoId: string): boolean {
    if (!this.photo(accountId, photoId)) return false;
    this.of(accountId).current = photoId;
    return true;
  }

  /** False when the account has no such photo; deleting the current one leaves none current. */
  deletePhoto(accountId: string, photoId: string): boolean {
    const profile = this.profiles.get(accountId);
    const index = profile?.photos.findIndex((photo) => photo.id === photoId) ?? -1;
    if (!profile || index < 0) return false;
    profile.photos.splice(index, 1);
    if (profile.current === photoId) profile.current = null;
    return true;
  }
}
