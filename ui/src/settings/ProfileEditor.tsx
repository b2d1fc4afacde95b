import { useCallback, useEffect, useRef, useState, type FormEvent } from "react";
import { failureText } from "../account-security/failure-text";
import { getPrivacy, shareProfileWithAll } from "../engine";
import { prepareProfilePhoto } from "../files/prepare-profile-photo";
import { textTable, translate } from "../i18n";
import { Avatar, Button, TextField } from "../kit";
import {
  deleteProfilePhoto,
  listOwnPhotos,
  MAX_BIO_CHARS,
  MAX_NAME_CHARS,
  readOwnProfile,
  removeCurrentPhoto,
  saveName,
  saveSegment,
  setCurrentPhoto,
  uploadProfilePhoto,
  usePhotoUrl,
  type OwnPhoto,
  type OwnProfile,
} from "../profiles";
import { accountLimit } from "../session/account-limits";
import { ProfilePreview, type Audiences } from "./ProfilePreview";
import { ErrorLine } from "./ErrorLine";

export const PROFILE_PHOTO_SIDE = 640;
const PHOTO_TYPES = "image/jpeg,image/png,image/webp";

/** Each action's busy text and what it shows when done. */
const ACTIONS = textTable({
  upload: { busy: "Uploading…", done: "Photo saved." },
  save: { busy: "Saving…", done: "Profile saved." },
  remove: { busy: "Removing…", done: "Photo removed." },
  use: { busy: "Saving…", done: "Photo changed." },
  delete: { busy: "Deleting…", done: "Photo deleted." },
});
type Action = keyof typeof ACTIONS;

const audienceOf = (value: unknown) => (value === "everyone" || value === "nobody" ? value : "connections");

function Thumbnail({ photo, selected, onToggle }: { photo: OwnPhoto; selected: boolean; onToggle(): void }) {
  const url = usePhotoUrl(photo.image);
  return (
    <button type="button" className="tw-profile-thumb" aria-label={translate("Earlier photo")} aria-pressed={selected} onClick={onToggle}>
      {url && <img src={url} alt="" />}
    </button>
  );
}

/** The settings section "profile": the own name, bio and photos, and how others see them. */
export function ProfileEditor({ userId, username }: { userId: string; username: string }) {
  const [profile, setProfile] = useState<OwnProfile | null>(null);
  const [photos, setPhotos] = useState<OwnPhoto[]>([]);
  const [audiences, setAudiences] = useState<Audiences>({ photo: "connections", bio: "connections" });
  const [bioChars, setBioChars] = useState(MAX_BIO_CHARS);
  const [first, setFirst] = useState("");
  const [last, setLast] = useState("");
  const [bio, setBio] = useState("");
  const [selected, setSelected] = useState<string | null>(null);
  const [busy, setBusy] = useState<Action | null>(null);
  const [success, setSuccess] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const photoUrl = usePhotoUrl(profile?.photo);

  const read = useCallback(async () => {
    const own = await readOwnProfile(userId);
    setProfile(own);
    setFirst(own.first);
    setLast(own.last);
    setBio(own.bio);
    setPhotos(await listOwnPhotos(userId).catch(() => []));
    setSelected(null);
  }, [userId]);

  useEffect(() => {
    read().catch((failure: unknown) => setError(failureText(failure)));
    getPrivacy().then(
      (privacy) => setAudiences({ photo: audienceOf(privacy.photo), bio: audienceOf(privacy.bio) }),
      () => undefined,
    );
    void accountLimit("bio_chars", MAX_BIO_CHARS).then(setBioChars);
  }, [read]);

  const run = async (action: Action, step: () => Promise<unknown>) => {
    if (busy) return;
    setBusy(action);
    setError(null);
    setSuccess(null);
    try {
      await step();
      await read();
      await shareProfileWithAll();
      setSuccess(translate(ACTIONS[action].done));
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setBusy(null);
    }
  };

  const save = (event: FormEvent) => {
    event.preventDefault();
    void run("save", async () => {
      if (bio.trim().length > MAX_BIO_CHARS) throw new Error(translate("Bios can be up to 300 characters."));
      await saveName(userId, first, last);
      await saveSegment(userId, "bio", bio);
    });
  };

  const upload = (file: File | undefined) => {
    if (file) void run("upload", async () => uploadProfilePhoto(userId, await prepareProfilePhoto(file, PROFILE_PHOTO_SIDE)));
  };

  const earlier = photos.filter((photo) => !photo.current);
  const name = profile?.name ?? "";

  return (
    <div className="tw-settings-pane-body tw-profile">
      {success && (
        <p className="tw-settings-line" role="status">
          {success}
        </p>
      )}
      <section className="tw-settings-card" aria-label={translate("Your profile")}>
        <h3 className="tw-settings-heading">{translate("Your profile")}</h3>
        <div className="tw-profile-photo">
          <Avatar name={name || username} size="lg" photo={photoUrl} />
          <div className="tw-settings-actions">
            <Button size="sm" disabled={busy !== null || !profile} onClick={() => fileInput.current?.click()}>
              {profile?.photo ? translate("Change photo") : translate("Add photo")}
            </Button>
            {profile?.photo && (
              <Button size="sm" disabled={busy !== null} onClick={() => void run("remove", () => removeCurrentPhoto(userId))}>
                {translate("Remove")}
              </Button>
            )}
          </div>
          <input
            ref={fileInput}
            type="file"
            hidden
            accept={PHOTO_TYPES}
            aria-label={translate("Choose a profile photo")}
            onChange={(event) => {
              upload(event.target.files?.[0]);
              event.target.value = "";
            }}
          />
        </div>
        <form className="tw-settings-form" onSubmit={save}>
          <TextField label={translate("First name")} maxLength={MAX_NAME_CHARS} value={first} onChange={(event) => setFirst(event.target.value)} />
          <TextField label={translate("Last name")} maxLength={MAX_NAME_CHARS} value={last} onChange={(event) => setLast(event.target.value)} />
          <TextField label={translate("Bio")} multiline maxLength={bioChars} value={bio} onChange={(event) => setBio(event.target.value)} />
          <div className="tw-settings-actions">
            <Button type="submit" variant="primary" disabled={busy !== null || !profile}>
              {busy ? translate(ACTIONS[busy].busy) : translate("Save")}
            </Button>
          </div>
        </form>
        <ErrorLine text={error} />
      </section>
      {earlier.length > 0 && (
        <section className="tw-settings-card" aria-label={translate("Earlier photos")}>
          <h3 className="tw-settings-heading">{translate("Earlier photos (only you see these)")}</h3>
          <div className="tw-profile-thumbs">
            {earlier.map((photo) => (
              <Thumbnail
                key={photo.id}
                photo={photo}
                selected={photo.id === selected}
                onToggle={() => setSelected((chosen) => (chosen === photo.id ? null : photo.id))}
              />
            ))}
          </div>
          {selected && (
            <div className="tw-settings-actions">
              <Button size="sm" variant="primary" disabled={busy !== null} onClick={() => void run("use", () => setCurrentPhoto(selected))}>
                {translate("Use as my photo")}
              </Button>
              <Button size="sm" variant="danger" disabled={busy !== null} onClick={() => void run("delete", () => deleteProfilePhoto(selected))}>
                {translate("Delete")}
              </Button>
            </div>
          )}
        </section>
      )}
      {profile && <ProfilePreview profile={profile} photoUrl={photoUrl} username={username} audiences={audiences} />}
    </div>
  );
}
