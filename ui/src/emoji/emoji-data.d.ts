// The emoji data the build writes (ui/build-tools/emoji-data-plugin.ts).
declare module "virtual:velmor-emoji-data" {
  export const EmojiDataset: import("./dataset").EmojiRecord[];
  export const emojiKeywords: Record<string, string>;
  export const animatedEmojiCodes: ReadonlySet<string>;
  export const animatedEmojiGroups: import("./dataset").AnimatedGroup[];
  export const pickerGroups: import("./dataset").PickerGroup[];
}
