/** The signed-in application ("/chats/"). */
export function Home() {
  return <main className="tw-page tw-app" />;
}
