// The user-name rule: 3 to 32 ASCII letters, digits or "_", typed with or without one leading "@".
const USERNAME = /^[A-Za-z0-9_]{3,32}$/;

export function cleanUsername(typed: string): string {
  return typed.trim().replace(/^@/, "");
}

export function isValidUsername(name: string): boolean {
  return USERNAME.test(name);
}
