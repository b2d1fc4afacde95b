import { useState } from "react";
import { textTable, translate } from "../i18n";
import { Avatar } from "../kit";
import type { Profile } from "../profiles";
import { SettingSelect } from "./SettingSelect";
import { Handle } from "./Handle";

export type Audience = "everyone" | "connections" | "nobody";
export interface Audiences {
  photo: Audience;
  bio: Audience;
}
type Viewer = "connection" | "stranger";

const VIEWERS: readonly Viewer[] = ["connection", "stranger"];
const VIEWER_LABELS = textTable({ connection: "A connection", stranger: "Someone you message" });

/** Whether a viewer may see a part that the privacy record gives to this audience. */
export const sees = (audience: Audience, viewer: Viewer): boolean => audience === "everyone" || (audience === "connections" && viewer === "connection");

/** How the own profile looks to a connection or to someone the user only messages. */
export function ProfilePreview({ profile, photoUrl, username, audiences }: { profile: Profile; photoUrl?: string; username: string; audiences: Audiences }) {
  const [viewer, setViewer] = useState<Viewer>("connection");
  const bio = sees(audiences.bio, viewer) ? profile.bio : "";
  return (
    <section className="tw-settings-card" aria-label={translate("My Profile preview")}>
      <h3 className="tw-settings-heading">{translate("How others see you")}</h3>
      <SettingSelect
        label={translate("Preview as")}
        value={viewer}
        options={VIEWERS}
        optionLabel={(option) => translate(VIEWER_LABELS[option])}
        onChange={setViewer}
      />
      <div className="tw-profile-preview">
        <Avatar name={profile.name || username} size="lg" photo={sees(audiences.photo, viewer) ? photoUrl : undefined} />
        <div className="tw-settings-stack">
          <span className="tw-device-name">{profile.name || <Handle username={username} />}</span>
          {profile.name && <span className="tw-settings-muted"><Handle username={username} /></span>}
          {bio && <p className="tw-profile-bio">{bio}</p>}
        </div>
      </div>
      <p className="tw-settings-muted">{translate("People who have never chatted with you see only your username.")}</p>
    </section>
  );
}
