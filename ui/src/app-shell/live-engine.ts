// The shell's seam bound to the page's real modules.
import { listApprovals } from "../account-security/approvals";
import { listSessions } from "../account-security/sessions";
import * as engine from "../engine";
import { startFileTransfer } from "../files/engine-seams";
import { hasHistoryKey } from "../history-key/vault-key";
import {
  currentSound,
  notificationPrefs,
  onNotificationPrefsChange,
  playTone,
  showMessageNotification,
  type PreviewMode,
} from "../notifications";
import { peerProfile, readOwnProfile } from "../profiles";
import { startRealtime, stopRealtime } from "../realtime";
import { loadPrivacySummary } from "../session/privacy-summary";
import { showBadgeTotal } from "./badge-output";
import { fetchOfficial } from "./official";
import type { ShellEngine } from "./shell-engine";

const PREVIEW_MODES: readonly PreviewMode[] = ["hidden", "sender", "full"];

async function loadPrivacy(): Promise<PreviewMode> {
  await loadPrivacySummary().catch(() => undefined);
  try {
    const mode: unknown = (await engine.getPrivacy()).notificationPreview;
    return PREVIEW_MODES.find((known) => known === mode) ?? "hidden";
  } catch {
    return "hidden";
  }
}

export const liveEngine: ShellEngine = {
  startMessaging: (userId, deviceId) => {
    startFileTransfer();
    engine.startMessaging({ userId, deviceId });
  },
  startPersonas: async () => engine.startPersonas(await engine.listPersonas()),
  loadPrivacy,
  cachedChatList: engine.cachedChatList,
  cachedMessages: engine.cachedMessages,
  listChats: engine.listChats,
  listMessageRequests: engine.listMessageRequests,
  readMarks: engine.readMarks,
  archiveEntries: async (chatId) => (await engine.archivePage(chatId)).entries,
  reconcileChats: engine.reconcileChats,
  getChat: (chatId) => engine.getChat(chatId),
  unreadBaseline: engine.unreadBaseline,
  isOwnIdentity: engine.isOwnIdentity,
  setChatPrefs: engine.setChatPrefs,
  deleteChat: engine.deleteChat,
  markRead: engine.markRead,
  openSavedMessages: engine.openSavedMessages,
  forwardMessage: engine.forwardMessage,
  queryPresence: engine.queryPresence,
  processInbox: engine.processInbox,
  syncProfileKeys: engine.syncProfileKeys,
  sharePeerProfile: engine.sharePeerProfile,
  startRealtime,
  stopRealtime,
  onEngineEvent: engine.onEngineEvent,
  peerProfile,
  readOwnProfile,
  fetchOfficial,
  showNotification: showMessageNotification,
  notificationPrefs,
  onNotificationPrefsChange,
  playSound: () => void playTone(currentSound()).catch(() => undefined),
  showBadge: showBadgeTotal,
  listSessions,
  listApprovals,
  hasHistoryKey,
};
