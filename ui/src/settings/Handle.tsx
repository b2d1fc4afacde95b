/** "@" and the user name, kept left to right inside right-to-left text. */
export function Handle({ username }: { username: string }) {
  return <bdi dir="ltr">@{username}</bdi>;
}
