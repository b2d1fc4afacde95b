// The emoji views' part of the text renderer: symbol and 3D codes and jumbo pictographs drawn by
// `EmojiView`, and emoji statuses drawn only when the status rule accepts them.
import { emojiRenderer, setEmojiRenderer } from "../text";
import { parseEmojiCode } from "./codes";
import { EmojiStatus, EmojiView } from "./EmojiView";
import { isShownStatus } from "./status";

export function installEmojiViews(): void {
  setEmojiRenderer({
    ...emojiRenderer(),
    drawsCode: (name) => parseEmojiCode(`:${name}:`) !== null,
    code: (name, size) => <EmojiView value={`:${name}:`} size={size} />,
    pictograph: (cluster, size) => <EmojiView value={cluster} size={size} />,
    status: (value, size, glow) => (isShownStatus(value) ? <EmojiStatus value={value} size={size} glow={glow} /> : null),
  });
}
