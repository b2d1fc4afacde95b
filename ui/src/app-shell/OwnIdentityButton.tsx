// The side pane's own avatar with the emoji status: the own name (else user name) and photo, read for a
// confirmed session only.
import { useEffect, useState } from "react";
import { EmojiStatusButton } from "../emoji/EmojiStatusButton";
import type { Profile } from "../profiles";
import { usePhotoUrl } from "../profiles/usePeerProfile";
import type { ShellEngine } from "./shell-engine";

export interface OwnIdentityButtonProps {
  engine: ShellEngine;
  userId: string;
  username: string;
  confirmed: boolean;
}

export function OwnIdentityButton({ engine, userId, username, confirmed }: OwnIdentityButtonProps) {
  const [profile, setProfile] = useState<Profile | null>(null);
  useEffect(() => {
    if (!confirmed) return;
    let live = true;
    engine.readOwnProfile(userId).then(
      (read) => live && setProfile(read),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [engine, userId, confirmed]);
  const photo = usePhotoUrl(profile?.photo);
  return <EmojiStatusButton name={profile?.name || username} {...(photo ? { photo } : {})} />;
}
