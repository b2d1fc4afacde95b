// One run of message text with its emoji codes drawn, under the settings of the text around it.
import { createContext, useContext, useMemo } from "react";
import type { EmojiRef } from "../message";
import { emojiRun } from "../text";

export interface EmojiTextSettings {
  refs: readonly EmojiRef[];
  fromStaff?: boolean;
  onOpen?: (ref: EmojiRef) => void;
  size?: number;
  jumbo?: boolean;
}

export const EmojiTextContext = createContext<EmojiTextSettings>({ refs: [] });

export function EmojiText({ text }: { text: string }) {
  const { refs, fromStaff, onOpen, size, jumbo = false } = useContext(EmojiTextContext);
  const custom = useMemo(() => new Map(refs.map((ref) => [ref.c, ref])), [refs]);
  if (!jumbo && !text.includes(":")) return <>{text}</>;
  return (
    <>
      {emojiRun(text, {
        custom,
        jumbo,
        ...(fromStaff !== undefined && { fromStaff }),
        ...(onOpen && { onEmoji: onOpen }),
        ...(size !== undefined && { size }),
      })}
    </>
  );
}
