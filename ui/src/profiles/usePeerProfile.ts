import { useEffect, useState } from "react";
import { onEngineEvent } from "../engine/events";
import { peerProfile } from "./peer-profiles";
import type { ProfilePhoto } from "./own-profile";

export interface PeerProfileView {
  name: string;
  bio: string;
  photoUrl?: string;
}

const NONE: PeerProfileView = { name: "", bio: "" };

/** An object URL of the photo that lives as long as it is shown. */
export function usePhotoUrl(photo: ProfilePhoto | undefined): string | undefined {
  const [url, setUrl] = useState<string>();
  useEffect(() => {
    if (!photo) return setUrl(undefined);
    const made = URL.createObjectURL(new Blob([photo.data as Uint8Array<ArrayBuffer>], { type: photo.type }));
    setUrl(made);
    return () => URL.revokeObjectURL(made);
  }, [photo]);
  return url;
}

/** A peer's name, bio and photo, read again when their profile changes; a failed read keeps the last. */
export function usePeerProfile(userId: string | undefined): PeerProfileView {
  const [profile, setProfile] = useState<{ name: string; bio: string; photo?: ProfilePhoto }>(NONE);
  useEffect(() => {
    if (!userId) return setProfile(NONE);
    let live = true;
    const read = () =>
      peerProfile(userId).then(
        ({ name, bio, photo }) => live && setProfile((shown) => (shown.name === name && shown.bio === bio && shown.photo === photo ? shown : { name, bio, photo })),
        () => undefined,
      );
    void read();
    const stop = onEngineEvent("profile", (changed) => {
      if (changed.userId === userId) void read();
    });
    return () => {
      live = false;
      stop();
    };
  }, [userId]);
  const photoUrl = usePhotoUrl(profile.photo);
  return photoUrl ? { name: profile.name, bio: profile.bio, photoUrl } : { name: profile.name, bio: profile.bio };
}
