import { useEffect, useState, type ReactNode } from "react";
import { openExternal, webBase } from "../bridge/shell-bridge";
import { BadgeRow, profileColourIndex, type Badges } from "../badges";
import { EmojiStatusEntry } from "../emoji/EmojiStatusEntry";
import { translate } from "../i18n";
import { Avatar, Icon } from "../kit";
import { readOwnProfile, usePhotoUrl, type Profile } from "../profiles";
import { fetchMe } from "../session/account";
import { loadAccountInfo, onAccountInfoChange } from "../session/account-limits";
import { VersionRow } from "../updates";
import { NAV_GROUPS, SECTION_TEXTS, SETTINGS_SECTIONS, shownSection, type SectionId } from "./sections";
import "./settings.css";
import { Handle } from "./Handle";

export const DEFAULT_SESSION_TTL_DAYS = 90;

/** What a section's pane is given. */
export interface PaneContext {
  userId: string;
  username: string;
  confirmed: boolean;
  /** The account's unused-session limit in days. */
  ttlDays: number;
}

export type SettingsPanes = Partial<Record<SectionId, (context: PaneContext) => ReactNode>>;

export interface SettingsShellProps {
  userId: string;
  username: string;
  confirmed: boolean;
  initialSection?: SectionId;
  /** The sections that have a pane; the others are not listed. */
  panes: SettingsPanes;
  onBack(): void;
  onSignOut(): void;
}

/** The own avatar, name and badges, read afresh when the shell opens and whenever they change. */
function useOwnCard(userId: string, confirmed: boolean, section: SectionId) {
  const [profile, setProfile] = useState<Profile | null>(null);
  const [badges, setBadges] = useState<Badges | undefined>();
  useEffect(() => {
    if (!confirmed) return;
    let live = true;
    readOwnProfile(userId).then(
      (read) => live && setProfile(read),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [userId, confirmed, section]);
  useEffect(() => {
    let live = true;
    const read = (force: boolean) =>
      loadAccountInfo(force).then(
        (info) => live && setBadges(info.badges),
        () => undefined,
      );
    void read(true);
    const stop = onAccountInfoChange(() => void read(false));
    return () => {
      live = false;
      stop();
    };
  }, []);
  return { profile, badges, photoUrl: usePhotoUrl(profile?.photo) };
}

function useTtlDays(): number {
  const [ttlDays, setTtlDays] = useState(DEFAULT_SESSION_TTL_DAYS);
  useEffect(() => {
    let live = true;
    fetchMe().then(
      (account) => live && setTtlDays(account.sessionTtlDays ?? DEFAULT_SESSION_TTL_DAYS),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);
  return ttlDays;
}

/** The settings screen: the navigation of the sections and the chosen section's pane. */
export function SettingsShell({ userId, username, confirmed, initialSection, panes, onBack, onSignOut }: SettingsShellProps) {
  const [chosen, setChosen] = useState<SectionId | null>(null);
  const section = shownSection(chosen, initialSection, confirmed);
  const ttlDays = useTtlDays();
  const { profile, badges, photoUrl } = useOwnCard(userId, confirmed, section);
  const listed = SETTINGS_SECTIONS.filter((entry) => panes[entry.value] !== undefined);
  const shown = listed.find((entry) => entry.value === section);
  const name = profile?.name ?? "";
  const withheld = shown?.confirmedOnly === true && !confirmed;

  const rowOf = (entry: (typeof listed)[number]) => (
    <li key={entry.value}>
      <button
        type="button"
        className="tw-settings-nav-row"
        aria-current={entry.value === section ? "page" : undefined}
        onClick={() => setChosen(entry.value)}
      >
        <Icon name={entry.icon} size={18} />
        <span className="tw-settings-nav-text">
          <span className="tw-settings-nav-label">{translate(SECTION_TEXTS[entry.value].label)}</span>
          <span className="tw-settings-nav-hint">{translate(SECTION_TEXTS[entry.value].hint)}</span>
        </span>
        <Icon name="chevron" size={16} className="tw-settings-nav-chevron" />
      </button>
    </li>
  );

  return (
    <div className="tw-settings" data-pane={chosen !== null || initialSection !== undefined ? "section" : "list"}>
      <nav className="tw-settings-nav" aria-label={translate("Settings sections")}>
        <div className="tw-settings-nav-head">
          <button type="button" className="tw-settings-back" onClick={onBack}>
            <Icon name="back" size={18} />
            {translate("Back to chats")}
          </button>
          <h2 className="tw-settings-title">{translate("Settings")}</h2>
        </div>
        {panes.profile && (
          <button
            type="button"
            className="tw-settings-me"
            aria-current={section === "profile" ? "page" : undefined}
            onClick={() => setChosen("profile")}
          >
            <Avatar name={name || username} size="lg" photo={photoUrl} colorIndex={profileColourIndex(badges)} />
            <span className="tw-settings-me-text">
              <span className="tw-settings-me-name">
                {name || <Handle username={username} />}
                <BadgeRow badges={badges} size={15} status={1.3} />
              </span>
              {name && <span className="tw-settings-me-username"><Handle username={username} /></span>}
              <span className="tw-settings-chip tw-settings-me-chip">
                <Icon name="lock" size={13} />
                {translate("Encrypted")}
              </span>
            </span>
          </button>
        )}
        <ul className="tw-settings-nav-list">
          <li>
            <EmojiStatusEntry className="tw-settings-nav-row" textClassName="tw-settings-nav-label" />
          </li>
        </ul>
        {NAV_GROUPS.map((group) => {
          const rows = listed.filter((entry) => entry.group === group);
          return rows.length > 0 && <ul key={group} className="tw-settings-nav-list">{rows.map(rowOf)}</ul>;
        })}
        <ul className="tw-settings-nav-list">
          <li>
            <button type="button" className="tw-settings-nav-row" onClick={() => void openExternal(`${webBase()}/docs/`).catch(() => undefined)}>
              <Icon name="info" size={18} />
              <span className="tw-settings-nav-text">
                <span className="tw-settings-nav-label">{translate("Help")}</span>
                <span className="tw-settings-nav-hint">{translate("Guides and questions")}</span>
              </span>
              <Icon name="external" size={16} className="tw-settings-nav-chevron" />
            </button>
          </li>
          <li>
            <button type="button" className="tw-settings-nav-row tw-settings-nav-danger" onClick={onSignOut}>
              <Icon name="logout" size={18} />
              <span className="tw-settings-nav-label">{translate("Log out")}</span>
            </button>
          </li>
          <li>
            <VersionRow />
          </li>
        </ul>
      </nav>
      <main className="tw-settings-content">
        <button type="button" className="tw-settings-back tw-settings-back-list" onClick={() => setChosen(null)}>
          <Icon name="back" size={18} />
          {translate("Back to settings")}
        </button>
        {shown && (
          <section className="tw-settings-pane" aria-label={translate(SECTION_TEXTS[shown.value].label)}>
            <h2 className="tw-settings-pane-title">{translate(SECTION_TEXTS[shown.value].label)}</h2>
            {withheld ? (
              shown.value === "profile" || shown.value === "account" ? (
                <p className="tw-settings-muted">{translate("Confirm this device from another of your devices first.")}</p>
              ) : null
            ) : (
              panes[shown.value]?.({ userId, username, confirmed, ttlDays })
            )}
          </section>
        )}
      </main>
    </div>
  );
}
