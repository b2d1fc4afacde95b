// The text area with its emoji, attach and send buttons; "Send options" on the send button's menu.
import { useRef, useState, type ClipboardEvent, type KeyboardEvent, type ReactNode, type RefObject } from "react";
import { EmojiPopover, type CustomGroup } from "../emoji";
import { translate } from "../i18n";
import { Button, ContextMenu } from "../kit";
import { useLongPress } from "./long-press";

export interface ComposerProps {
  placeholder?: string;
  value: string;
  onChange: (text: string) => void;
  onSend: (text: string) => void;
  /** Opens the file chooser; no attach button without it. */
  onAttach?: () => void;
  /** Sending is allowed with no text (files wait in the tray). */
  allowEmpty?: boolean;
  onPaste?: (event: ClipboardEvent<HTMLTextAreaElement>) => void;
  /** Sends without sound; no "Send options" without it. */
  onSendSilent?: (text: string) => void;
  /** Edits the user's last message; true when there was one to edit. */
  onEditLast?: () => boolean;
  inputRef?: RefObject<HTMLTextAreaElement | null>;
  /** Custom emoji packs for the picker. */
  emojiGroups?: readonly CustomGroup[];
  /** The GIF tab's content, given the function that closes the picker. */
  gif?: (close: () => void) => ReactNode;
}

export function Composer({
  placeholder,
  value,
  onChange,
  onSend,
  onAttach,
  allowEmpty = false,
  onPaste,
  onSendSilent,
  onEditLast,
  inputRef,
  emojiGroups,
  gif,
}: ComposerProps) {
  const ownInput = useRef<HTMLTextAreaElement>(null);
  const input = inputRef ?? ownInput;
  const [picking, setPicking] = useState(false);
  const [options, setOptions] = useState<{ x: number; y: number } | null>(null);
  const canSend = allowEmpty || value.trim() !== "";
  const openOptions = (x: number, y: number) => onSendSilent && setOptions({ x, y });
  const press = useLongPress(openOptions, false);

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === "Enter" && !event.shiftKey && !event.nativeEvent.isComposing) {
      event.preventDefault();
      if (canSend) onSend(value);
    } else if (event.key === "ArrowUp" && value === "" && onEditLast?.()) {
      event.preventDefault();
    }
  };

  const insertEmoji = (emoji: string) => {
    const area = input.current;
    const start = area?.selectionStart ?? value.length;
    const end = area?.selectionEnd ?? value.length;
    onChange(value.slice(0, start) + emoji + value.slice(end));
    requestAnimationFrame(() => {
      area?.focus();
      area?.setSelectionRange(start + emoji.length, start + emoji.length);
    });
  };
  const closePicker = () => setPicking(false);

  return (
    <div className="tw-composer">
      {onAttach && <Button variant="ghost" icon="paperclip" label={translate("Attach files")} onClick={onAttach} />}
      <textarea
        ref={input}
        className="tw-composer-input"
        rows={1}
        dir="auto"
        value={value}
        placeholder={placeholder ?? translate("Message")}
        aria-label={placeholder ?? translate("Message")}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={onKeyDown}
        onPaste={onPaste}
      />
      <span className="tw-composer-emoji">
        <Button variant="ghost" icon="smile" label={translate("Emoji")} data-emoji-toggle="" aria-expanded={picking} onClick={() => setPicking(!picking)} />
        {picking && <EmojiPopover onClose={closePicker} onPick={insertEmoji} custom={emojiGroups} gif={gif?.(closePicker)} />}
      </span>
      <Button
        variant="primary"
        icon="send"
        label={translate("Send")}
        disabled={!canSend}
        onClick={() => options === null && onSend(value)}
        onContextMenu={(event) => {
          if (!onSendSilent) return;
          event.preventDefault();
          openOptions(event.clientX, event.clientY);
        }}
        {...press}
      />
      {options && onSendSilent && (
        <ContextMenu
          x={options.x}
          y={options.y}
          label={translate("Send options")}
          onClose={() => setOptions(null)}
          items={[{ label: translate("Send without sound"), icon: "muted", onSelect: () => onSendSilent(value) }]}
        />
      )}
    </div>
  );
}
