// "Your badge": the star, emoji status with its glow, own label and profile colour, with a preview
// of the name as others see it. Each change is saved whole at once; a failure puts back what was shown.
import { useEffect, useState, type FormEvent } from "react";
import { ApiError } from "../api/api-error";
import { BadgeRow, profileColourIndex } from "../badges";
import { translate } from "../i18n";
import { Avatar, Button, Switch, TextField } from "../kit";
import { useElementId } from "../kit/useElementId";
import { readOwnProfile } from "../profiles";
import { saveBadgeSettings, type AccountInfo, type BadgeSettings } from "../session/account-limits";
import { withoutKeys } from "./badge-settings";
import { parseLegacyStatusIcon } from "./codes";
import { EmojiStatusDialog } from "./EmojiStatusDialog";
import { EmojiStatus } from "./EmojiView";
import { legacyShapeLabel } from "./labels";
import { PROFILE_COLOURS, profileColourName } from "./profile-colours";
import { isShownStatus } from "./status";
import "./badge-card.css";

export interface BadgeSettingsCardProps {
  info: AccountInfo;
  username: string;
  userId: string;
  onSaved?: () => void;
}

export const MAX_OWN_LABEL = 20;
/** The avatar colour of the preview without a profile colour. */
const USUAL_COLOUR_INDEX = 5;

/** The first two words of the name (for their initials), else the user name's first character. */
function initialsSource(name: string, username: string): string {
  const words = name.trim().split(/\s+/).filter(Boolean).slice(0, 2);
  return words.length > 0 ? words.join(" ") : username.charAt(0);
}

function statusLabel(value: string): string {
  const legacy = parseLegacyStatusIcon(value);
  return legacy ? legacyShapeLabel(legacy.shape as Parameters<typeof legacyShapeLabel>[0]) : value;
}

function useProfileName(userId: string): string {
  const [name, setName] = useState("");
  useEffect(() => {
    let live = true;
    readOwnProfile(userId).then(
      (profile) => {
        if (live) setName(profile.name);
      },
      () => {},
    );
    return () => {
      live = false;
    };
  }, [userId]);
  return name;
}

export function BadgeSettingsCard({ info, username, userId, onSaved }: BadgeSettingsCardProps) {
  const profileName = useProfileName(userId);
  const [shown, setShown] = useState<BadgeSettings>(() => info.mine ?? {});
  const [message, setMessage] = useState("");
  const [choosing, setChoosing] = useState(false);
  const headingId = useElementId("tw-badge-card-");

  const change = async (next: BadgeSettings) => {
    const before = shown;
    setShown(next);
    setMessage("");
    try {
      await saveBadgeSettings(next);
      setMessage(translate("Saved."));
      onSaved?.();
    } catch (error) {
      setShown(before);
      setMessage(error instanceof ApiError ? error.message : translate("Couldn’t save. Try again."));
    }
  };

  const status = shown.emojiStatus;
  const displayName = profileName || `@${username}`;
  const preview = {
    ...(!shown.starHidden && { premium: true }),
    ...(status && { emojiStatus: status }),
    ...(shown.glow && { glow: true }),
    ...(shown.colour && { colour: shown.colour }),
    ...(shown.ownLabel && { ownLabel: shown.ownLabel }),
  };
  return (
    <section className="tw-badge-card" aria-labelledby={headingId}>
      <h3 id={headingId} className="tw-badge-card-title">
        {translate("Your badge")}
      </h3>
      <div className="tw-badge-card-preview">
        <Avatar name={initialsSource(profileName, username)} colorIndex={profileColourIndex(preview) ?? USUAL_COLOUR_INDEX} />
        <bdi className="tw-badge-card-name">{displayName}</bdi>
        <BadgeRow badges={preview} size={16} />
      </div>

      <div className="tw-badge-card-row">
        <span>{translate("Show the star by my name")}</span>
        <Switch label={translate("Show the star by my name")} checked={!shown.starHidden} onChange={(on) => void change({ ...shown, starHidden: !on })} />
      </div>

      <div className="tw-badge-card-row">
        <span className="tw-badge-card-status">
          {translate("Emoji status")}
          {isShownStatus(status) && <EmojiStatus value={status} glow={shown.glow === true} size={18} />}
        </span>
        <span className="tw-badge-card-actions">
          <Button
            size="sm"
            onClick={() => setChoosing(true)}
            {...(status && { "aria-label": translate("Change status {emoji}", { emoji: statusLabel(status) }) })}
          >
            {translate(status ? "Change" : "Choose")}
          </Button>
          {status && (
            <Button size="sm" variant="ghost" onClick={() => void change(withoutKeys(shown, "emojiStatus"))}>
              {translate("Remove")}
            </Button>
          )}
        </span>
      </div>
      {status && (
        <div className="tw-badge-card-row">
          <span>{translate("Glow")}</span>
          <Switch label={translate("Glow")} checked={shown.glow === true} onChange={(glow) => void change({ ...shown, glow })} />
        </div>
      )}

      <OwnLabelForm
        saved={shown.ownLabel ?? ""}
        onSave={(label) => void change(label ? { ...shown, ownLabel: label } : withoutKeys(shown, "ownLabel"))}
      />

      <ColourChoice colour={shown.colour} onChoose={(colour) => void change(colour ? { ...shown, colour } : withoutKeys(shown, "colour"))} />

      <p className="tw-badge-card-message" role="status">
        {message}
      </p>
      <p className="tw-badge-card-credit">{translate("Animated emoji: Noto by Google, CC BY 4.0")}</p>
      {choosing && <EmojiStatusDialog onClose={() => setChoosing(false)} onPick={(value) => void change({ ...shown, emojiStatus: value })} />}
    </section>
  );
}

function OwnLabelForm({ saved, onSave }: { saved: string; onSave: (label: string) => void }) {
  const [text, setText] = useState(saved);
  useEffect(() => setText(saved), [saved]);
  const trimmed = text.trim();
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (trimmed !== saved) onSave(trimmed);
  };
  return (
    <form className="tw-badge-card-label" onSubmit={submit}>
      <TextField
        label={translate("Your own label")}
        value={text}
        maxLength={MAX_OWN_LABEL}
        placeholder={translate("e.g. Designer")}
        onChange={(event) => setText(event.target.value)}
      />
      <span className="tw-badge-card-actions">
        <Button size="sm" type="submit" disabled={trimmed === saved}>
          {translate("Save")}
        </Button>
        {saved && (
          <Button size="sm" variant="ghost" onClick={() => onSave("")}>
            {translate("Remove")}
          </Button>
        )}
      </span>
    </form>
  );
}

function ColourChoice({ colour, onChoose }: { colour: string | undefined; onChoose: (colour: string | undefined) => void }) {
  const label = translate("Profile colour");
  const swatches: { value: string | undefined; name: string; index: number }[] = [
    { value: undefined, name: translate("Usual colour"), index: USUAL_COLOUR_INDEX },
    ...PROFILE_COLOURS.map((value) => ({ value, name: profileColourName(value), index: profileColourIndex({ colour: value })! })),
  ];
  return (
    <div className="tw-badge-card-colours">
      <span>{label}</span>
      <div role="radiogroup" aria-label={label} className="tw-badge-card-swatches">
        {swatches.map((swatch) => (
          <button
            key={swatch.value ?? "usual"}
            type="button"
            role="radio"
            aria-checked={colour === swatch.value}
            aria-label={swatch.name}
            title={swatch.name}
            className="tw-badge-card-swatch"
            onClick={() => onChoose(swatch.value)}
          >
            <span className={`tw-avatar tw-avatar-sm tw-avatar-${swatch.index}`} aria-hidden="true" />
          </button>
        ))}
      </div>
    </div>
  );
}
