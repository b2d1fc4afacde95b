// A pack as the pack list holds it, for the views' and functions' tests: items named as given,
// each id "<pack id>-<name>".
import type { EmojiPack } from "../packs";

export function testPack(id: string, fields: Partial<EmojiPack> = {}, names: string[] = []): EmojiPack {
  return {
    id,
    title: `Pack ${id}`,
    own: false,
    official: false,
    reserved: false,
    blocked: false,
    version: 1,
    items: names.map((name) => ({ id: `${id}-${name}`, name, ref: { c: name, p: id, i: `${id}-${name}` } })),
    ...fields,
  };
}
