// The first-run name form: the fourth sign-in step, with an optional profile photo.
import { useEffect, useRef, useState, type FormEvent } from "react";
import { shareProfileWithAll } from "../engine";
import { prepareProfilePhoto } from "../files/prepare-profile-photo";
import { translate } from "../i18n";
import { Avatar, Button, Icon, TextField } from "../kit";
import { MAX_NAME_CHARS, saveName, uploadProfilePhoto } from "../profiles";
import { StepHeader } from "../signin/StepHeader";

export const PROFILE_PHOTO_SIDE = 640;

export interface NameSaving {
  saveName(userId: string, first: string, last: string): Promise<void>;
  /** Prepares the picked photo and uploads it. */
  savePhoto(userId: string, photo: File): Promise<void>;
  shareProfileWithAll(): Promise<void>;
}

export const LIVE_NAME_SAVING: NameSaving = {
  saveName,
  savePhoto: async (userId, photo) => void (await uploadProfilePhoto(userId, await prepareProfilePhoto(photo, PROFILE_PHOTO_SIDE))),
  shareProfileWithAll,
};

export interface NameFormProps {
  userId: string;
  onDone: () => void;
  saving?: NameSaving;
}

function usePreview(photo: File | null): string | undefined {
  const [url, setUrl] = useState<string>();
  useEffect(() => {
    if (!photo) return setUrl(undefined);
    const made = URL.createObjectURL(photo);
    setUrl(made);
    return () => URL.revokeObjectURL(made);
  }, [photo]);
  return url;
}

export function NameForm({ userId, onDone, saving = LIVE_NAME_SAVING }: NameFormProps) {
  const [first, setFirst] = useState("");
  const [last, setLast] = useState("");
  const [photo, setPhoto] = useState<File | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const picker = useRef<HTMLInputElement>(null);
  const preview = usePreview(photo);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    if (first.trim() === "") {
      setError(translate("Enter your first name."));
      return;
    }
    setBusy(true);
    setError(null);
    try {
      await saving.saveName(userId, first, last);
      if (photo) await saving.savePhoto(userId, photo);
      saving.shareProfileWithAll().catch(() => undefined);
      onDone();
    } catch (failure) {
      setError(failure instanceof Error && failure.message ? failure.message : translate("Could not save your name."));
      setBusy(false);
    }
  };

  return (
    <section className="tw-card tw-signin">
      <form className="tw-signin-step tw-name-form" onSubmit={submit} noValidate>
        <StepHeader step={4} />
        <button type="button" className="tw-name-photo" onClick={() => picker.current?.click()}>
          {preview ? <Avatar name={first || "?"} size="lg" photo={preview} /> : <Icon name="camera" size={28} />}
          <span>{photo ? translate("Change photo") : translate("Add photo")}</span>
        </button>
        <input
          ref={picker}
          type="file"
          accept="image/*"
          hidden
          onChange={(event) => {
            const picked = event.target.files?.[0];
            if (picked) setPhoto(picked);
            event.target.value = "";
          }}
        />
        <h1 className="tw-signin-title">{translate("Your name")}</h1>
        <p className="tw-card-text">{translate("This is what people see in their chats.")}</p>
        <TextField
          label={translate("First name")}
          value={first}
          required
          autoFocus
          maxLength={MAX_NAME_CHARS}
          autoComplete="given-name"
          onChange={(event) => setFirst(event.target.value)}
        />
        <TextField
          label={translate("Last name (optional)")}
          value={last}
          maxLength={MAX_NAME_CHARS}
          autoComplete="family-name"
          onChange={(event) => setLast(event.target.value)}
        />
        {error && (
          <p className="tw-signin-error" role="alert">
            {error}
          </p>
        )}
        <Button type="submit" variant="primary" block disabled={busy}>
          {busy ? translate("Saving…") : translate("Continue")}
        </Button>
        <p className="tw-signin-note">{translate("Encrypted. Only people you chat with can see it.")}</p>
      </form>
    </section>
  );
}
