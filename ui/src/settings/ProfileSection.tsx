import { useEffect, useState } from "react";
import { BadgeSettingsCard } from "../emoji/BadgeSettingsCard";
import { loadAccountInfo, type AccountInfo } from "../session/account-limits";
import { ProfileEditor } from "./ProfileEditor";

/** The section "profile": the editor, and under it the badge, profile-colour and own-label card once the account information is read. */
export function ProfileSection({ userId, username }: { userId: string; username: string }) {
  const [info, setInfo] = useState<AccountInfo | null>(null);
  useEffect(() => {
    let live = true;
    loadAccountInfo().then(
      (read) => live && setInfo(read),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);
  return (
    <>
      <ProfileEditor userId={userId} username={username} />
      {info && <BadgeSettingsCard info={info} username={username} userId={userId} />}
    </>
  );
}
