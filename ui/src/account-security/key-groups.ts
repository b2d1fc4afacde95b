/** The authenticator key as it is typed by hand: groups of four characters, one space apart. */
export function keyInGroups(secret: string): string {
  return secret.match(/.{1,4}/g)?.join(" ") ?? "";
}
