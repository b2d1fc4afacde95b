export { showMessageNotification, type MessageNotice, type PreviewMode } from "./show-notification";
export {
  currentSound,
  DEFAULT_NOTIFICATION_PREFS,
  loadNotificationPrefs,
  notificationPrefs,
  NotificationPrefsStore,
  onNotificationPrefsChange,
  setNotificationPref,
  type NotificationPrefKey,
  type NotificationPrefs,
} from "./prefs";
export { playTone, SOUND_MIN_GAP_MS, TonePlayer, unlockAudioOnFirstPress } from "./play-tone";
export { scheduleTone } from "./synth";
export { isToneId, SOUND_TONES, TONE_PARTIALS, type ToneId } from "./tones";
