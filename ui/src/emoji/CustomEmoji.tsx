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

function useShown(ref: EmojiRef, fromStaff: boolean): Shown {
  const [summary, setSummary] = useState<PackSummary>();
  const [url, setUrl] = useState<string | null>();
  // Started in the commit: the requests go out while the boxes are laid out and painted, not after.
  useLayoutEffect(() => {
    let live = true;
    setSummary(undefined);
    setUrl(undefined);
    void packSummary(ref).then((result) => {
      if (!live) return;
      setSummary(result);
      if (!result.blocked && result.itemIds.has(ref.i)) {
        void emojiImage(ref).then((image) => {
          if (live) setUrl(image);
        });
      }
    });
    return () => {
      live = false;
    };
    // The reference's fields are its identity; a new object with the same fields changes nothing.
  }, [`${ref.p} ${ref.i} ${ref.k ?? ""}`]);
  if (!summary) return { form: "wait" };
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
