// The page side of the shell's IPC contract.
export { invoke } from "./invoke";
export { listen } from "./events";
export { shellFetch } from "./fetch";
export { connect, ShellSocket } from "./websocket";
export type { ConnectConfig, SocketListener, SocketMessage } from "./websocket";
