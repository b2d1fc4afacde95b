// What the engine asks of the realtime side, which sets these at start: the engine itself never
// imports it.

export interface EngineHooks {
  /** The chat's group moved to another epoch (a merge, a join or a welcome): its typing keys are stale. */
  dropTypingKeys(chatId: string): void;
  /** New persona devices were started: the realtime connection is to be reopened to serve them. */
  reopenRealtime(): void;
}

const idle: EngineHooks = { dropTypingKeys: () => undefined, reopenRealtime: () => undefined };
export const engineHooks: EngineHooks = { ...idle };

export function setEngineHooks(hooks: Partial<EngineHooks>): void {
  Object.assign(engineHooks, hooks);
}

export function clearEngineHooks(): void {
  Object.assign(engineHooks, idle);
}
