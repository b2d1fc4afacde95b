export { cardOf, CARD_TEXTS, MAX_ADDRESS_CHARS, MAX_CARD_TEXT_CHARS, type BusinessCard, type BusinessPeriod } from "./card";
export {
  BUSINESS_CARD_CACHE_TIME,
  deleteBusinessCard,
  fetchBusinessCard,
  fetchOwnBusinessCard,
  forgetBusinessCards,
  saveBusinessCard,
} from "./business-api";
export { dayNames, WEEK_ORDER } from "./days";
export { localDayMinutes, minutesOf, openState, type OpenState } from "./open-state";
export {
  loadQuickReplies,
  matchQuickReplies,
  MAX_QUICK_REPLIES,
  MAX_QUICK_REPLY_CHARS,
  MAX_SHORTCUT_CHARS,
  NO_HISTORY_KEY,
  normaliseQuickReplies,
  QUICK_REPLY_SUGGESTIONS,
  quickReplies,
  quickRepliesKey,
  readQuickReplies,
  saveQuickReplies,
  type QuickReply,
} from "./quick-replies";
