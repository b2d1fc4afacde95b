// The settings section of custom emoji: the user's own packs with their emoji, the saved packs and
// the official ones. One action runs at a time; after each the packs are read again.
import { useEffect, useRef, useState, type FormEvent, type ReactNode } from "react";
import { ApiError } from "../api/api-error";
import { plural, translate } from "../i18n";
import { Button, ConfirmDialog, TextField } from "../kit";
import { useElementId } from "../kit/useElementId";
import { CustomEmoji } from "./CustomEmoji";
import { CANNOT_SHRINK } from "./emoji-image";
import { addPackImages, createPack, loadPacks, MAX_PACK_ITEMS, MAX_PACK_TITLE, removePack, retitlePack, type EmojiPack } from "./packs";
import { PackItemRow } from "./PackItemRow";
import "./packs-pane.css";

/** Runs one action: its success text on success, else the failure's text. */
export type RunAction = (action: () => Promise<unknown>, success: string) => void;

function failureText(error: unknown): string {
  if (error instanceof ApiError) return error.message;
  if (error instanceof Error && error.message === CANNOT_SHRINK) return translate(CANNOT_SHRINK);
  return translate("That didn’t work. Try again.");
}

const packTitle = (pack: EmojiPack) => pack.title || translate("Emoji pack");

export function EmojiPacksPane() {
  const [packs, setPacks] = useState<EmojiPack[]>();
  const [busy, setBusy] = useState(false);
  const [line, setLine] = useState<{ text: string; failed: boolean }>();
  const [newName, setNewName] = useState("");
  const [deleting, setDeleting] = useState<EmojiPack>();
  const live = useRef(true);

  const reload = () =>
    loadPacks(true).then(
      (loaded) => live.current && setPacks(loaded),
      () => live.current && setPacks([]),
    );
  useEffect(() => {
    live.current = true;
    void reload();
    return () => {
      live.current = false;
    };
  }, []);

  const run: RunAction = (action, success) => {
    if (busy) return;
    setBusy(true);
    setLine(undefined);
    void action()
      .then(async () => {
        await reload();
        if (live.current) setLine({ text: success, failed: false });
      })
      .catch((error: unknown) => live.current && setLine({ text: failureText(error), failed: true }))
      .finally(() => live.current && setBusy(false));
  };

  if (!packs) return null;
  const own = packs.filter((pack) => pack.own);
  const saved = packs.filter((pack) => !pack.own && !pack.official);
  const official = packs.filter((pack) => pack.official);
  const make = (event: FormEvent) => {
    event.preventDefault();
    if (!newName.trim()) return;
    run(async () => {
      await createPack(newName);
      setNewName("");
    }, translate("Pack made. Add some images."));
  };

  return (
    <div className="tw-packs-pane">
      <PaneSection title={translate("My emoji packs")}>
        <form className="tw-packs-new" onSubmit={make}>
          <TextField label={translate("New pack name")} value={newName} maxLength={MAX_PACK_TITLE} onChange={(event) => setNewName(event.target.value)} />
          <Button type="submit" variant="primary" disabled={busy || !newName.trim()}>
            {translate("Make pack")}
          </Button>
        </form>
        {own.map((pack) => (
          <OwnPackCard key={pack.id} pack={pack} busy={busy} run={run} onDelete={() => setDeleting(pack)} />
        ))}
      </PaneSection>
      {saved.length > 0 && (
        <PaneSection title={translate("Saved packs")}>
          {saved.map((pack) => (
            <PackSummaryRow key={pack.id} pack={pack}>
              <Button size="sm" variant="ghost" disabled={busy} onClick={() => run(() => removePack(pack), translate("Removed."))}>
                {translate("Remove")}
              </Button>
            </PackSummaryRow>
          ))}
        </PaneSection>
      )}
      {official.length > 0 && (
        <PaneSection title={translate("Official packs")}>
          {official.map((pack) => (
            <PackSummaryRow key={pack.id} pack={pack} />
          ))}
        </PaneSection>
      )}
      {line && (
        <p className={line.failed ? "tw-packs-error" : "tw-packs-done"} role={line.failed ? "alert" : "status"}>
          {line.text}
        </p>
      )}
      {deleting && (
        <ConfirmDialog
          tone="danger"
          title={translate("Delete this pack?")}
          confirmLabel={translate("Delete")}
          onCancel={() => setDeleting(undefined)}
          onConfirm={() => {
            const pack = deleting;
            setDeleting(undefined);
            run(() => removePack(pack), translate("Pack deleted."));
          }}
        >
          {translate("Its emoji stop showing in messages for everyone.")}
        </ConfirmDialog>
      )}
    </div>
  );
}

function PaneSection({ title, children }: { title: string; children: ReactNode }) {
  const id = useElementId("tw-packs-");
  return (
    <section className="tw-packs-section" aria-labelledby={id}>
      <h3 id={id} className="tw-packs-title">
        {title}
      </h3>
      {children}
    </section>
  );
}

function PackSummaryRow({ pack, children }: { pack: EmojiPack; children?: ReactNode }) {
  const first = pack.items[0];
  return (
    <div className="tw-packs-row">
      <span className="tw-packs-row-text">
        {first && <CustomEmoji refData={first.ref} size={24} fromStaff />} <bdi>{packTitle(pack)}</bdi> · {plural(pack.items.length, "emoji", "emoji")}
      </span>
      {children}
    </div>
  );
}

interface OwnPackCardProps {
  pack: EmojiPack;
  busy: boolean;
  run: RunAction;
  onDelete: () => void;
}

function OwnPackCard({ pack, busy, run, onDelete }: OwnPackCardProps) {
  const [title, setTitle] = useState(pack.title);
  const chooser = useRef<HTMLInputElement>(null);
  useEffect(() => setTitle(pack.title), [pack.title]);
  const room = MAX_PACK_ITEMS - pack.items.length;
  const retitle = (event: FormEvent) => {
    event.preventDefault();
    if (title !== pack.title) run(() => retitlePack(pack, title), translate("Saved."));
  };
  const chosen = () => {
    const input = chooser.current;
    const files = [...(input?.files ?? [])].slice(0, Math.max(0, room));
    if (input) input.value = "";
    if (files.length === 0) return;
    run(() => addPackImages(pack, files), translate("{n} emoji added.", { n: files.length }));
  };
  return (
    <article className="tw-pack-card" aria-label={packTitle(pack)}>
      <form className="tw-pack-card-title" onSubmit={retitle}>
        <TextField label={translate("Pack name")} value={title} maxLength={MAX_PACK_TITLE} onChange={(event) => setTitle(event.target.value)} />
        {title !== pack.title && (
          <Button type="submit" size="sm" disabled={busy}>
            {translate("Save")}
          </Button>
        )}
      </form>
      {pack.blocked ? (
        <p className="tw-packs-error" role="note">
          {translate("This pack was blocked after a report.")}
        </p>
      ) : (
        <ul className="tw-pack-card-items">
          {pack.items.map((item) => (
            <PackItemRow key={item.id} pack={pack} item={item} busy={busy} run={run} />
          ))}
        </ul>
      )}
      <input
        ref={chooser}
        type="file"
        multiple
        hidden
        accept="image/png,image/jpeg,image/webp"
        aria-label={translate("Choose images")}
        onChange={chosen}
      />
      <div className="tw-pack-card-actions">
        {!pack.blocked && (
          <Button size="sm" disabled={busy || room <= 0} onClick={() => chooser.current?.click()}>
            {translate("Add images")}
          </Button>
        )}
        <Button size="sm" variant="danger" disabled={busy} onClick={onDelete}>
          {translate("Delete pack")}
        </Button>
      </div>
    </article>
  );
}
