// The emoji views' part of the text renderer: symbol and 3D codes and jumbo pictographs drawn by
// `EmojiView`, custom pack emoji by `CustomEmoji`, and emoji statuses drawn only when the status
// rule accepts them.
import { emojiRenderer, setEmojiRenderer } from "../text";
import { parseEmojiCode } from "./codes";
import { CustomEmoji } from "./CustomEmoji";
import { EmojiStatus, EmojiView } from "./EmojiView";
import { isShownStatus } from "./status";

export function installEmojiViews(): void {
  setEmojiRenderer({
    ...emojiRenderer(),
    drawsCode: (name) => parseEmojiCode(`:${name}:`) !== null,
    code: (name, size) => <EmojiView value={`:${name}:`} size={size} />,
    pictograph: (cluster, size) => <EmojiView value={cluster} size={size} />,
    drawsCustom: true,
    custom: (ref, size, onClick, fromStaff) => (
      <CustomEmoji refData={ref} size={size} fromStaff={fromStaff === true} {...(onClick && { onOpen: () => onClick() })} />
    ),
    status: (value, size, glow) => (isShownStatus(value) ? <EmojiStatus value={value} size={size} glow={glow} /> : null),
  });
}
