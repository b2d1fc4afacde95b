export {
  animatedFileCode,
  isStatusBlockedEmoji,
  LEGACY_STATUS_COLOURS,
  LEGACY_STATUS_SHAPES,
  parseEmojiCode,
  parseLegacyStatusIcon,
  parseSymbolCode,
  STATUS_BLOCKED_CODES,
  STATUS_BLOCKED_EMOJI,
  threeDCharacters,
  threeDCode,
  type EmojiCode,
  type LegacyShape,
  type SymbolCode,
} from "./codes";
export { EmojiPicker, type EmojiPickerProps } from "./EmojiPicker";
export { EmojiPopover, type EmojiPopoverProps } from "./EmojiPopover";
export { AnimatedEmoji, EmojiStatus, EmojiView, SymbolEmoji, ThreeDEmoji } from "./EmojiView";
export { emojiLabel, legacyShapeLabel, symbolLabel } from "./labels";
export { addRecentEmoji, getRecentEmoji, MAX_RECENT_EMOJI, useRecentEmoji } from "./recents";
export { searchEmoji, type CustomGroup, type CustomItem, type PickerMode } from "./search";
export { installEmojiViews } from "./text-renderer";
export { symbolPalettes, symbolShapes, type PaletteColour, type SymbolPalette, type SymbolShape } from "./symbols";
export { EmojiStatusButton, type EmojiStatusButtonProps } from "./EmojiStatusButton";
export { EmojiStatusDialog, type EmojiStatusDialogProps } from "./EmojiStatusDialog";
export { EmojiStatusEntry, type EmojiStatusEntryProps } from "./EmojiStatusEntry";
export { isShownStatus } from "./status";
export { statusAccepted, type StatusCatalogue } from "./status-rule";
export { CustomEmoji, type CustomEmojiProps } from "./CustomEmoji";
export { EmojiText, EmojiTextContext, type EmojiTextSettings } from "./EmojiText";
export {
  addPackImages,
  createPack,
  emojiRefsFor,
  hasPack,
  invalidatePacks,
  loadPacks,
  MAX_PACK_ITEMS,
  MAX_PACK_TITLE,
  openPackByRef,
  removeEmoji,
  removePack,
  renameEmoji,
  retitlePack,
  savePackFromRef,
  type EmojiPack,
  type PackItem,
} from "./packs";
export { EmojiPackDialog, type EmojiPackDialogProps } from "./EmojiPackDialog";
export { BadgeSettingsCard, type BadgeSettingsCardProps } from "./BadgeSettingsCard";
export { PROFILE_COLOURS, profileColourName, type ProfileColour } from "./profile-colours";
export { EmojiPacksPane } from "./EmojiPacksPane";
