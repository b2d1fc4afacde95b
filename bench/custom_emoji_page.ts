// The custom emoji benchmark's page side in the real program, bundled into its probe: the reader's session,
// then the timed thread drawn through the client's own rich text and custom emoji views, over the shell's
// HTTP bridge, on a view of its own laid over the program's page (whose styles it shares).
import { createElement } from "../ui/node_modules/react";
import { createRoot } from "../ui/node_modules/react-dom/client";
import { apiClient } from "../ui/src/api/client";
import { storeSession } from "../ui/src/bridge/shell-bridge";
import { installEmojiViews } from "../ui/src/emoji/text-renderer";
import { withSession } from "../ui/src/session/with-session";
import { RichText } from "../ui/src/text";
import { timeThread, type ThreadTimings } from "./custom_emoji_timing";
import type { ThreadMessage } from "./custom_emoji_workload";

export { emojiImage } from "./custom_emoji_image";

export async function runCustomEmojiBench(accessToken: string, messages: ThreadMessage[]): Promise<ThreadTimings> {
  await storeSession({ accessToken });
  installEmojiViews();
  const host = document.createElement("div");
  host.style.cssText = "position: fixed; inset: 0; overflow: auto; z-index: 1000; background: Canvas";
  document.body.append(host);
  const root = createRoot(host);
  return timeThread(
    {
      show: async (shown) => {
        const thread = createElement(
          "div",
          { className: "harness-thread" },
          shown.map((each, index) => createElement(RichText, { key: index, text: each.text, emoji: each.refs, onLink: () => {} })),
        );
        root.render(thread);
      },
      item: (id) => withSession(() => apiClient().GET("/v1/emoji/items/{id}", { params: { path: { id } }, parseAs: "arrayBuffer" })),
    },
    messages,
  );
}
