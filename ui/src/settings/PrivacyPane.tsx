import { useEffect, useState } from "react";
import { failureText } from "../account-security/failure-text";
import { getPrivacy, putPrivacy, shareProfileWithAll, type PrivacySettings } from "../engine";
import { textTable, translate } from "../i18n";
import { Switch } from "../kit";
import { resealOwnProfile } from "../profiles";
import { reloadPrivacySummary } from "../session/privacy-summary";
import { SettingSelect } from "./SettingSelect";
import { ErrorLine } from "./ErrorLine";

type Audience = "everyone" | "connections" | "nobody";
type AudienceKey = "lastSeen" | "photo" | "bio" | "forwards";
type SwitchKey = "searchable" | "readReceipts" | "typingIndicators" | "archiveStrangers" | "anonymousMessages" | "linkPreviews";
type AutoDelete = NonNullable<PrivacySettings["defaultAutoDeleteSeconds"]>;

export const PRIVACY_LABELS = textTable({
  lastSeen: "Last seen and online",
  photo: "Profile photo",
  bio: "Bio",
  forwards: "Show my name on forwards",
  searchable: "Find me by the start of my username",
  whoCanMessage: "Who can message me",
  readReceipts: "Read receipts",
  typingIndicators: "Typing indicator",
  archiveStrangers: "Move chats from strangers to the archive",
  anonymousMessages: "Allow anonymous messages",
  linkPreviews: "Link previews",
  defaultAutoDeleteSeconds: "Auto-delete in new chats",
});
const AUDIENCE_LABELS = textTable({ everyone: "Everyone", connections: "Connections", nobody: "Nobody" });
const AUTO_DELETE_LABELS = textTable({ 0: "Off", 86400: "1 day", 604800: "1 week", 2592000: "1 month" });

const AUDIENCES: readonly Audience[] = ["everyone", "connections", "nobody"];
const MESSAGE_AUDIENCES = ["everyone", "connections"] as const;
const AUTO_DELETE_OPTIONS: readonly AutoDelete[] = [0, 86400, 604800, 2592000];
const SEEN_BY: readonly AudienceKey[] = ["lastSeen", "photo", "bio", "forwards"];
const MESSAGE_SWITCHES: readonly SwitchKey[] = ["readReceipts", "typingIndicators", "archiveStrangers", "anonymousMessages", "linkPreviews"];
const SUMMARY_KEYS: readonly (keyof PrivacySettings)[] = ["readReceipts", "typingIndicators", "forwards"];
const PROFILE_KEYS: readonly (keyof PrivacySettings)[] = ["photo", "bio"];

/** The defaults of a value the service left out, where the client needs one. */
const AUDIENCE_DEFAULTS: Record<AudienceKey, Audience> = { lastSeen: "connections", photo: "connections", bio: "connections", forwards: "nobody" };

/** What a change of the record makes the client do besides storing it. */
export function privacyFollowUps(change: Partial<PrivacySettings>): { summary: boolean; reseal: boolean } {
  const touched = (keys: readonly (keyof PrivacySettings)[]) => keys.some((key) => key in change);
  return { summary: touched(SUMMARY_KEYS), reseal: touched(PROFILE_KEYS) };
}

/** The settings section "privacy": who sees what and who may message, stored whole with the service. */
export function PrivacyPane({ userId }: { userId: string }) {
  const [record, setRecord] = useState<PrivacySettings | null>(null);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    getPrivacy().then(
      (read) => live && setRecord(read),
      (failure: unknown) => live && setError(failureText(failure)),
    );
    return () => {
      live = false;
    };
  }, []);

  if (!record) return <p className="tw-settings-muted" role={error ? "alert" : undefined}>{error ?? translate("Loading…")}</p>;

  const change = async (update: Partial<PrivacySettings>) => {
    const before = record;
    setRecord({ ...before, ...update });
    setError(null);
    try {
      setRecord(await putPrivacy({ ...before, ...update }));
      const { summary, reseal } = privacyFollowUps(update);
      if (summary) await reloadPrivacySummary();
      if (reseal) {
        await resealOwnProfile(userId);
        await shareProfileWithAll();
      }
    } catch (failure) {
      setError(failureText(failure));
      setRecord(before);
    }
  };

  const switchRow = (key: SwitchKey) => (
    <div className="tw-settings-row" key={key}>
      <span>{translate(PRIVACY_LABELS[key])}</span>
      <Switch label={translate(PRIVACY_LABELS[key])} checked={record[key] === true} onChange={(on) => void change({ [key]: on })} />
    </div>
  );

  return (
    <div className="tw-settings-pane-body">
      <section className="tw-settings-section" aria-label={translate("Who can see me")}>
        <h3 className="tw-settings-heading">{translate("Who can see me")}</h3>
        {SEEN_BY.map((key) => (
          <SettingSelect
            key={key}
            label={translate(PRIVACY_LABELS[key])}
            value={record[key] ?? AUDIENCE_DEFAULTS[key]}
            options={AUDIENCES}
            optionLabel={(audience) => translate(AUDIENCE_LABELS[audience])}
            onChange={(audience) => void change({ [key]: audience })}
          />
        ))}
        {switchRow("searchable")}
      </section>
      <section className="tw-settings-section" aria-label={translate("Messages")}>
        <h3 className="tw-settings-heading">{translate("Messages")}</h3>
        <SettingSelect
          label={translate(PRIVACY_LABELS.whoCanMessage)}
          value={record.whoCanMessage ?? "everyone"}
          options={MESSAGE_AUDIENCES}
          optionLabel={(audience) => translate(AUDIENCE_LABELS[audience])}
          onChange={(whoCanMessage) => void change({ whoCanMessage })}
        />
        {MESSAGE_SWITCHES.map(switchRow)}
        <SettingSelect
          label={translate(PRIVACY_LABELS.defaultAutoDeleteSeconds)}
          value={record.defaultAutoDeleteSeconds ?? 0}
          options={AUTO_DELETE_OPTIONS}
          optionLabel={(seconds) => translate(AUTO_DELETE_LABELS[seconds])}
          onChange={(defaultAutoDeleteSeconds) => void change({ defaultAutoDeleteSeconds })}
        />
      </section>
      <ErrorLine text={error} />
    </div>
  );
}
