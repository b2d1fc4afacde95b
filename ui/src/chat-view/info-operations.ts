// What the chat info panel asks of the engine and the service, behind one seam: the page uses the
// real engine; tests give their own.
import { createContext, useContext } from "react";
import * as engine from "../engine";
import { identityOf } from "../engine/identities";
import { call } from "../engine/requests";
import type { MessageEntry } from "../message";
import type { ReportBody } from "./report-reasons";
import { checkSafetyNumber, type SafetyCheck } from "./safety-number";

export interface InfoPanelOperations {
  wholeArchive(chatId: string): Promise<MessageEntry[]>;
  setChatPrefs(chatId: string, prefs: engine.ChatPrefs): Promise<void>;
  setAutoDelete(chatId: string, seconds: number): Promise<void>;
  clearHistory(chatId: string, forEveryone: boolean): Promise<void>;
  /** PUT "/v1/blocks/{userId}" as the chat's identity. */
  block(chat: engine.Chat, userId: string): Promise<void>;
  /** POST "/v1/reports" as the chat's identity. */
  report(chat: engine.Chat, body: ReportBody): Promise<void>;
  safety(myId: string, peerId: string): Promise<SafetyCheck>;
}

export const engineInfoOperations: InfoPanelOperations = {
  wholeArchive: engine.wholeArchive,
  setChatPrefs: engine.setChatPrefs,
  setAutoDelete: engine.setAutoDelete,
  clearHistory: engine.clearHistory,
  block: async (chat, userId) => {
    await call(identityOf(chat.as), (api) => api.PUT("/v1/blocks/{userId}", { params: { path: { userId } } }));
  },
  report: async (chat, body) => {
    await call(identityOf(chat.as), (api) => api.POST("/v1/reports", { body }));
  },
  safety: (myId, peerId) => checkSafetyNumber(myId, peerId),
};

export const InfoPanelOperationsContext = createContext<InfoPanelOperations>(engineInfoOperations);

export const useInfoPanelOperations = (): InfoPanelOperations => useContext(InfoPanelOperationsContext);
