// Which persona's client downloads a file: filled by the engine for the entries of a persona's chats.
export const filePersonas = new Map<string, string>();
