export { EMOJI_CODE, isPictographic, visibleClusters } from "./emoji-codes";
export { emojiRenderer, setEmojiRenderer, type EmojiRenderer } from "./emoji-renderer";
export { jumboSize, type JumboSize } from "./jumbo";
export { plainText } from "./plain-text";
export { RichText, type RichTextProps } from "./RichText";
