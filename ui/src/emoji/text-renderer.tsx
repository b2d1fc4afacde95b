// The emoji views' part of the text renderer: symbol and 3D codes and jumbo pictographs drawn by
// `EmojiView`; custom emoji and statuses stay as the renderer had them.
import { emojiRenderer, setEmojiRenderer } from "../text";
import { parseEmojiCode } from "./codes";
import { EmojiView } from "./EmojiView";

export function installEmojiViews(): void {
  setEmojiRenderer({
    ...emojiRenderer(),
    drawsCode: (name) => parseEmojiCode(`:${name}:`) !== null,
    code: (name, size) => <EmojiView value={`:${name}:`} size={size} />,
    pictograph: (cluster, size) => <EmojiView value={cluster} size={size} />,
  });
}
