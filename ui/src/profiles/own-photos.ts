// The own profile's photos: listing them opened, choosing the current one, deleting, and sealing
// the whole profile afresh.
import { readHistoryKey } from "../history-key/vault-key";
import { translate } from "../i18n";
import { readOwnProfile, saveName, saveSegment, uploadProfilePhoto, type ProfilePhoto } from "./own-profile";
import { deletePhoto, fetchPhoto, fetchProfile, putCurrentPhoto } from "./profile-api";
import { openOwnSegment } from "./segment-sealing";

export interface OwnPhoto {
  id: string;
  current: boolean;
  image: ProfilePhoto;
}

/** Every photo of the own profile that opens; one that cannot be fetched or opened is left out. */
export async function listOwnPhotos(userId: string): Promise<OwnPhoto[]> {
  const historyKey = await readHistoryKey();
  if (!historyKey) throw new Error(translate("This device does not hold the history key. Log in again."));
  const { photos } = await fetchProfile(userId);
  const opened = await Promise.all(
    photos.map(async ({ id, current }): Promise<OwnPhoto | undefined> => {
      try {
        const { plain } = await openOwnSegment(historyKey, userId, "photo", await fetchPhoto(userId, id));
        return { id, current, image: { data: plain, type: "image/jpeg" } };
      } catch {
        return undefined;
      }
    }),
  );
  return opened.filter((photo): photo is OwnPhoto => photo !== undefined);
}

export const setCurrentPhoto = (photoId: string): Promise<void> => putCurrentPhoto(photoId);

export const deleteProfilePhoto = (photoId: string): Promise<void> => deletePhoto(photoId);

export async function removeCurrentPhoto(userId: string): Promise<void> {
  const current = (await fetchProfile(userId)).photos.find((photo) => photo.current);
  if (current) await deletePhoto(current.id);
}

/**
 * Saves the name, the bio and the current photo again, each under a fresh salt, so that keys
 * handed out before open none of them. The photo replaces its old copy: the count stays.
 */
export async function resealOwnProfile(userId: string): Promise<void> {
  const profile = await readOwnProfile(userId);
  if (profile.first !== "" || profile.last !== "") await saveName(userId, profile.first, profile.last);
  if (profile.bio !== "") await saveSegment(userId, "bio", profile.bio);
  if (profile.photo) await uploadProfilePhoto(userId, profile.photo.data, true);
}
