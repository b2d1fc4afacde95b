// One emoji of an own pack: its picture, its name (saved when the field is left or Enter is
// pressed) and its remove button.
import { useEffect, useState, type KeyboardEvent } from "react";
import { translate } from "../i18n";
import { Button, TextField } from "../kit";
import { CustomEmoji } from "./CustomEmoji";
import type { RunAction } from "./EmojiPacksPane";
import { cleanTypedName, MAX_ITEM_NAME } from "./pack-names";
import { removeEmoji, renameEmoji, type EmojiPack, type PackItem } from "./packs";

export interface PackItemRowProps {
  pack: EmojiPack;
  item: PackItem;
  busy: boolean;
  run: RunAction;
}

export function PackItemRow({ pack, item, busy, run }: PackItemRowProps) {
  const [text, setText] = useState(item.name);
  useEffect(() => setText(item.name), [item.name]);
  const commit = () => {
    const name = cleanTypedName(text);
    if (name === item.name) {
      setText(name);
      return;
    }
    if (name.length < 2) {
      setText(item.name);
      return;
    }
    setText(name);
    run(() => renameEmoji(pack, item.id, name), translate("Saved."));
  };
  const onKey = (event: KeyboardEvent) => {
    if (event.key === "Enter") {
      event.preventDefault();
      commit();
    }
  };
  return (
    <li className="tw-pack-item">
      <CustomEmoji refData={item.ref} size={48} fromStaff />
      <TextField
        className="tw-pack-item-name"
        aria-label={translate("Name of :{name}:", { name: item.name })}
        value={text}
        maxLength={MAX_ITEM_NAME}
        disabled={busy}
        onChange={(event) => setText(event.target.value)}
        onBlur={commit}
        onKeyDown={onKey}
      />
      <Button
        size="sm"
        variant="ghost"
        icon="trash"
        label={translate("Remove :{name}:", { name: item.name })}
        disabled={busy}
        onClick={() => run(() => removeEmoji(pack, item.id), translate("Removed."))}
      />
    </li>
  );
}
