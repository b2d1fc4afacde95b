// How each identity stands with other users, as last asked of the service.

/** Identity's user id → user id → when it was asked and whether the two are connected. */
export const relationships = new Map<string, Map<string, { at: number; connected: boolean }>>();

export function clearRelationships(): void {
  relationships.clear();
}
