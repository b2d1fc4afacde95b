// The pack of a custom emoji seen in a message: its title and first emoji, "Add to my emoji" for a
// pack whose key the message carried, and "Report pack".
import { useEffect, useState } from "react";
import { createPortal } from "react-dom";
import { apiClient } from "../api/client";
import { expectData } from "../api/expect-data";
import { plural, translate } from "../i18n";
import { Button } from "../kit";
import { Dialog } from "../kit/Dialog";
import type { EmojiRef } from "../message";
import { withSession } from "../session/with-session";
import { CustomEmoji } from "./CustomEmoji";
import { hasPack, openPackByRef, savePackFromRef, type EmojiPack } from "./packs";
import "./custom-emoji.css";

export interface EmojiPackDialogProps {
  ref: EmojiRef;
  /** The user id of the message's sender. */
  from: string;
  /** Whether the message is the user's own. */
  mine: boolean;
  onClose: () => void;
}

const SHOWN_ITEMS = 60;
type Loaded = { pack: EmojiPack | null; had: boolean };
type Line = { text: string; failed: boolean };

function usePack(ref: EmojiRef): Loaded | undefined {
  const [loaded, setLoaded] = useState<Loaded>();
  useEffect(() => {
    let live = true;
    const pack = openPackByRef(ref).catch(() => null);
    const had = hasPack(ref.p).catch(() => false);
    void Promise.all([pack, had]).then(([opened, owned]) => {
      if (live) setLoaded({ pack: opened, had: owned });
    });
    return () => {
      live = false;
    };
  }, [`${ref.p} ${ref.k ?? ""}`]);
  return loaded;
}

export function EmojiPackDialog({ ref, from, mine, onClose }: EmojiPackDialogProps) {
  const loaded = usePack(ref);
  const [added, setAdded] = useState(false);
  const [busy, setBusy] = useState(false);
  const [line, setLine] = useState<Line>();
  const pack = loaded?.pack;
  const gone = loaded !== undefined && (!pack || pack.blocked);
  const title = gone ? translate("Emoji not available") : pack?.title || translate("Emoji pack");
  const shared = pack && !pack.blocked && !pack.official;

  const act = async (work: () => Promise<void>, done?: string) => {
    setBusy(true);
    try {
      await work();
      if (done) setLine({ text: done, failed: false });
    } catch {
      setLine({ text: translate("That didn’t work. Try again."), failed: true });
    } finally {
      setBusy(false);
    }
  };
  const report = () =>
    act(
      () => withSession(() => expectData(apiClient().POST("/v1/reports", { body: { userId: from, reason: "abuse", packId: ref.p } }))).then(() => undefined),
      translate("Reported. Thank you."),
    );
  const add = () => act(() => savePackFromRef(ref).then(() => setAdded(true)));

  return createPortal(
    <Dialog title={title} onCancel={onClose} closeOnOutside className="tw-pack-dialog">
      {pack && !pack.blocked && (
        <>
          <p className="tw-dialog-text">{pack.official ? translate("An official pack.") : plural(pack.items.length, "emoji", "emoji")}</p>
          <div className="tw-pack-dialog-grid">
            {pack.items.slice(0, SHOWN_ITEMS).map((item) => (
              <span key={item.id} title={`:${item.name}:`}>
                <CustomEmoji refData={item.ref} size={36} fromStaff />
              </span>
            ))}
          </div>
        </>
      )}
      {line && (
        <p className={line.failed ? "tw-pack-dialog-error" : "tw-pack-dialog-done"} role={line.failed ? "alert" : "status"}>
          {line.text}
        </p>
      )}
      <div className="tw-dialog-actions">
        {shared && !mine && !line && (
          <Button variant="ghost" disabled={busy} onClick={() => void report()}>
            {translate("Report pack")}
          </Button>
        )}
        <Button onClick={onClose}>{translate("Close")}</Button>
        {shared && ref.k && (
          <Button variant="primary" disabled={busy || added || loaded?.had} onClick={() => void add()}>
            {translate(added || loaded?.had ? "Added" : "Add to my emoji")}
          </Button>
        )}
      </div>
    </Dialog>,
    document.body,
  );
}
