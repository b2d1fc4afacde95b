// The custom emoji a chat offers: packs that are not blocked and have items (only official ones in
// a persona chat), each one group of the picker, and each code's reference from the first pack with it.
import { CustomEmoji, loadPacks, type CustomGroup, type EmojiPack } from "../emoji";
import type { Chat } from "../engine";
import { translate } from "../i18n";
import type { EmojiRef } from "../message";
import type { OfferedEmoji } from "./operations";

const ICON_SIZE = 20;
const ITEM_SIZE = 28;

export function offeredFrom(packs: readonly EmojiPack[], chat: Pick<Chat, "as">): OfferedEmoji {
  const offered = packs.filter((pack) => !pack.blocked && pack.items.length > 0 && (chat.as === null || pack.official));
  const refs = new Map<string, EmojiRef>();
  for (const pack of offered) for (const item of pack.items) if (!refs.has(`:${item.name}:`)) refs.set(`:${item.name}:`, item.ref);
  const groups: CustomGroup[] = offered.map((pack) => ({
    id: pack.id,
    label: pack.title || translate("Emoji pack"),
    icon: <CustomEmoji refData={pack.items[0]!.ref} size={ICON_SIZE} fromStaff />,
    items: pack.items.map((item) => ({ value: `:${item.name}:`, label: `:${item.name}:`, node: <CustomEmoji refData={item.ref} size={ITEM_SIZE} fromStaff /> })),
  }));
  return { groups, refs };
}

export async function offeredEmoji(chat: Chat): Promise<OfferedEmoji> {
  return offeredFrom(await loadPacks(), chat);
}
