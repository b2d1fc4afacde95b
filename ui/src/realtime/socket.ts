// Opening the realtime socket: the session is confirmed first (a 401 refreshes the tokens), so the
// one request header carries a live access token.
import { accessToken, apiBase } from "../bridge/shell-bridge";
import type { SocketListener } from "../shell";

export const REALTIME_PATH = "/v1/realtime";

/** What the client needs of a socket of the shell's WebSocket bridge. */
export interface RealtimeSocket {
  addListener(listener: SocketListener): () => void;
  send(text: string): Promise<void>;
  disconnect(): Promise<void>;
}

/** "https://host" gives "wss://host/v1/realtime", "http://host" gives "ws://host/v1/realtime". */
export const realtimeUrl = (base: string): string => `${base.replace(/^http/, "ws")}${REALTIME_PATH}`;

export async function openRealtimeSocket(confirmSession: () => Promise<unknown>): Promise<RealtimeSocket> {
  await confirmSession();
  const { connect } = await import("../shell");
  return connect(realtimeUrl(apiBase()), { headers: [["Authorization", `Bearer ${accessToken() ?? ""}`]] });
}
