export { EMOJI_CODE, isPictographic, visibleClusters } from "./emoji-codes";
export { emojiRenderer, setEmojiRenderer, type EmojiRenderer } from "./emoji-renderer";
export { jumboSize, type JumboSize } from "./jumbo";
export { plainText } from "./plain-text";
export { RichText, type RichTextProps } from "./RichText";
export { emojiRun, TEXT_EMOJI_SIZE, type EmojiRunContext } from "./emoji-run";
