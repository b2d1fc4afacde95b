// One custom pack emoji: its image, a box while it loads, "⊘" when it cannot be shown, or its code
// as text for a reserved pack outside messages from staff.
import { useLayoutEffect, useState, type MouseEvent } from "react";
import { translate } from "../i18n";
import type { EmojiRef } from "../message";
import { emojiImage, packSummary, type PackSummary } from "./custom-emoji-cache";
import "./custom-emoji.css";

export interface CustomEmojiProps {
  refData: EmojiRef;
  size?: number;
  fromStaff?: boolean;
  onOpen?: (ref: EmojiRef) => void;
}

type Shown = { form: "wait" } | { form: "gone" } | { form: "text" } | { form: "image"; url: string };

/** What has loaded for the reference of `identity`: its pack summary, then its image. */
interface Loaded {
  identity: string;
  summary: PackSummary;
  url?: string | null;
}

function useShown(ref: EmojiRef, fromStaff: boolean): Shown {
  // The reference's fields are its identity; a new object with the same fields changes nothing.
  const identity = `${ref.p} ${ref.i} ${ref.k ?? ""}`;
  const [loaded, setLoaded] = useState<Loaded>();
  // Started in the commit: the requests go out while the boxes are laid out and painted, not after.
  useLayoutEffect(() => {
    let live = true;
    void packSummary(ref).then((summary) => {
      if (!live) return;
      setLoaded({ identity, summary });
      if (!summary.blocked && summary.itemIds.has(ref.i)) {
        void emojiImage(ref).then((url) => {
          if (live) setLoaded({ identity, summary, url });
        });
      }
    });
    return () => {
      live = false;
    };
  }, [identity]);
  // What loaded for an earlier reference is not shown for this one.
  if (loaded?.identity !== identity) return { form: "wait" };
  const { summary, url } = loaded;
  if (summary.blocked || !summary.itemIds.has(ref.i)) return { form: "gone" };
  if (summary.reserved && !fromStaff) return { form: "text" };
  if (url === undefined) return { form: "wait" };
  return url === null ? { form: "gone" } : { form: "image", url };
}

export function CustomEmoji({ refData, size = 22, fromStaff = false, onOpen }: CustomEmojiProps) {
  const shown = useShown(refData, fromStaff);
  const code = `:${refData.c}:`;
  if (shown.form === "text") return <>{code}</>;
  const box = { width: size, height: size };
  const emoji =
    shown.form === "image" ? (
      <img className="tw-cemoji" src={shown.url} width={size} height={size} alt={code} title={code} draggable={false} data-size={size} />
    ) : shown.form === "wait" ? (
      <span className="tw-cemoji tw-cemoji-wait" role="img" aria-label={code} style={box} data-size={size} />
    ) : (
      <span
        className="tw-cemoji-gone"
        role="img"
        aria-label={translate("Emoji not available")}
        title={translate("Emoji not available")}
        style={{ ...box, fontSize: `${0.8 * size}px` }}
        data-size={size}
      >
        ⊘
      </span>
    );
  if (!onOpen) return emoji;
  const open = (event: MouseEvent) => {
    event.stopPropagation();
    event.preventDefault();
    onOpen(refData);
  };
  return (
    <button type="button" className="tw-cemoji-btn" aria-label={translate("Emoji {code}", { code })} onClick={open}>
      {emoji}
    </button>
  );
}
