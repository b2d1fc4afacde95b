// The picker in a floating dialog above what holds it; Escape and a press outside close it, except on
// the button that toggles it (marked `data-emoji-toggle`), which toggles it itself.
import { useEffect, useRef } from "react";
import { translate } from "../i18n";
import { EmojiPicker, type EmojiPickerProps } from "./EmojiPicker";

export interface EmojiPopoverProps extends EmojiPickerProps {
  onClose: () => void;
}

export function EmojiPopover({ onClose, ...picker }: EmojiPopoverProps) {
  const dialog = useRef<HTMLDivElement>(null);
  const close = useRef(onClose);
  close.current = onClose;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") close.current();
    };
    const onPress = (event: PointerEvent) => {
      const target = event.target as Element | null;
      if (!target || dialog.current?.contains(target) || target.closest?.("[data-emoji-toggle]")) return;
      close.current();
    };
    document.addEventListener("keydown", onKey);
    document.addEventListener("pointerdown", onPress, true);
    return () => {
      document.removeEventListener("keydown", onKey);
      document.removeEventListener("pointerdown", onPress, true);
    };
  }, []);
  return (
    <div ref={dialog} className="tw-emoji-popover" role="dialog" aria-label={translate("Emoji")}>
      <EmojiPicker {...picker} />
    </div>
  );
}
