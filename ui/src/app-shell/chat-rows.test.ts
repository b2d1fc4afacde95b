import { afterEach, describe, expect, test } from "vitest";
import { setLanguage } from "../i18n";
import { listRows, type RowActions } from "./chat-rows";
import { folderExtras } from "./folders";
import { orderedChats } from "./list-order";
import { RowCache } from "./row-cache";
import { rowFieldsUntil, TYPING_SHOWN_MS, type RowState } from "./row-fields";
import { emptyShellData, type ShellData } from "./shell-store";
import { ME, testChat, testEntry } from "./testing";
import { unreadCount } from "./unread";
import type { ListRow } from "./VirtualChatList";

const NOW = new Date(2026, 5, 10, 12, 0).getTime();
const ignore = () => undefined;
const isOwn = (id: string) => id === ME;

interface Scene {
  data: ShellData;
  presence: Record<string, string>;
  now: number;
}

const start = (): Scene => {
  const chats = [testChat("a"), testChat("b", { mutedUntil: new Date(NOW + 60_000).toISOString() }), testChat("c")];
  const recent = { a: [testEntry("a", "a1", NOW - 1000)], b: [testEntry("b", "b1", NOW - 2000, { from: ME })], c: [] };
  return { data: { ...emptyShellData("ann"), chats, recent, since: 0, listArrived: true }, presence: {}, now: NOW };
};

interface MadeRow {
  key: string;
  row: ListRow;
}

/** The rows of one pass, each made (as drawn). */
function rowsOf(scene: Scene, cache: RowCache<ListRow>, actions: RowActions): MadeRow[] {
  const { data, now } = scene;
  const state: RowState = {
    recent: data.recent,
    marks: data.marks,
    requests: data.requests,
    typing: data.typing,
    online: (id) => scene.presence[id] === "online",
    isOwn,
    now,
  };
  const extras = folderExtras(data.chats, data.requests, data.folder, 0);
  return listRows(orderedChats(data.chats, data.recent, data.folder), extras, data, state, actions, cache).map(({ key, row }) => ({ key, row: row() }));
}

const actionsFor = (scene: () => Scene): RowActions => ({
  openChat: ignore,
  openSaved: ignore,
  openOfficial: ignore,
  openArchived: ignore,
  chatMenu: ignore,
  unread: (chat) => unreadCount(chat, { ...scene().data, isOwn, openChat: scene().data.selection }),
});

/** What a row shows: every field but the handlers. */
const shown = (rows: MadeRow[]) =>
  rows.map(({ key, row: { onClick: _click, onMenu: _menu, nameOf, ...row } }) => ({ key, ...row, name: nameOf?.("") ?? row.name }));

afterEach(() => setLanguage("en"));

describe("the list's rows kept between changes", () => {
  const changes: [string, (scene: Scene) => Scene, string[]][] = [
    ["an arrival", (s) => ({ ...s, data: { ...s.data, recent: { ...s.data.recent, c: [testEntry("c", "c1", NOW, { text: "new" })] } } }), ["c"]],
    ["a typing signal", (s) => ({ ...s, data: { ...s.data, typing: { a: NOW } } }), ["a"]],
    ["the typing signal running out", (s) => ({ ...s, data: { ...s.data, typing: { a: NOW - TYPING_SHOWN_MS } }, now: NOW + 1 }), ["a"]],
    ["the mute running out", (s) => ({ ...s, now: NOW + 60_000 }), ["b"]],
    ["midnight", (s) => ({ ...s, now: new Date(2026, 5, 11, 0, 0).getTime() }), ["a", "b"]],
    ["the peer coming online", (s) => ({ ...s, presence: { "peer-b": "online" } }), ["b"]],
    ["read marks of one chat", (s) => ({ ...s, data: { ...s.data, marks: { b: { peerRead: NOW } } } }), ["b"]],
    ["a new record of one chat", (s) => ({ ...s, data: { ...s.data, chats: s.data.chats.map((chat) => (chat.id === "a" ? { ...chat, pinned: true } : chat)) } }), ["a"]],
    ["the selection", (s) => ({ ...s, data: { ...s.data, selection: "a" } }), ["a"]],
    ["an incoming request", (s) => ({ ...s, data: { ...s.data, requests: new Map([["peer-c", { id: "r", userId: "peer-c", direction: "incoming" as const }]]) } }), ["c"]],
    ["the language", (s) => (setLanguage("ar"), s), ["a", "b", "c"]],
  ];

  test.each(changes)("%s makes again only the rows it touches, and they show what a fresh pass shows", (_case, change, remade) => {
    let scene = start();
    const cache = new RowCache<ListRow>();
    const actions = actionsFor(() => scene);
    const before = new Map(rowsOf(scene, cache, actions).map(({ key, row }) => [key, row]));
    scene = change(scene);
    const after = rowsOf(scene, cache, actions);
    const made = after.filter(({ key, row }) => key !== "saved" && before.get(key) !== row).map(({ key }) => key);
    expect(made.sort()).toEqual(remade);
    expect(shown(after)).toEqual(shown(rowsOf(scene, new RowCache(), actions)));
  });

  test("a clock going back makes rows again; a chat gone from the list is dropped", () => {
    let scene = start();
    const cache = new RowCache<ListRow>();
    const actions = actionsFor(() => scene);
    const first = rowsOf(scene, cache, actions);
    scene = { ...scene, now: NOW - 1 };
    expect(rowsOf(scene, cache, actions).every(({ row }, index) => row !== first[index]!.row)).toBe(true);
    const a = rowsOf(scene, cache, actions).find(({ key }) => key === "a")!.row;
    scene = { ...scene, data: { ...scene.data, chats: scene.data.chats.filter((chat) => chat.id !== "a") } };
    rowsOf(scene, cache, actions);
    scene = start();
    scene = { ...scene, now: NOW - 1 };
    expect(rowsOf(scene, cache, actions).find(({ key }) => key === "a")!.row).not.toBe(a);
  });
});

test("a row is made only when asked for, once, and one not asked for yet holds only at the same clock", () => {
  const cache = new RowCache<string>();
  let made = 0;
  const make = () => ({ row: `made ${++made}`, until: NOW + 1000 });
  const pass = (now: number, inputs: unknown[]) => {
    cache.begin();
    const row = cache.row("a", inputs, now, make);
    cache.end();
    return row;
  };
  const inputs = [1];
  const unasked = pass(NOW, inputs);
  expect(made).toBe(0);
  expect(pass(NOW, inputs)).toBe(unasked);
  const later = pass(NOW + 10, inputs);
  expect(later).not.toBe(unasked);
  expect([later(), later(), made]).toEqual(["made 1", "made 1", 1]);
  expect(pass(NOW + 500, inputs)()).toBe("made 1");
  expect(pass(NOW + 1000, inputs)()).toBe("made 2");
  expect(pass(NOW + 1000, [2])()).toBe("made 3");
});

test.each([
  ["nothing that runs out: the time label's midnight", {}, {}, new Date(2026, 5, 11).getTime()],
  ["a typing signal", { typing: { a: NOW - 1000 } }, {}, NOW - 1000 + TYPING_SHOWN_MS],
  ["a mute ending first", {}, { mutedUntil: new Date(NOW + 5000).toISOString() }, NOW + 5000],
  ["a mute already over", {}, { mutedUntil: new Date(NOW - 5000).toISOString() }, new Date(2026, 5, 11).getTime()],
])("rows hold until %s", (_case, fields, chatFields, until) => {
  const state: RowState = {
    recent: { a: [testEntry("a", "a1", NOW - 60_000)] },
    marks: {},
    requests: new Map(),
    typing: {},
    online: () => false,
    isOwn,
    now: NOW,
    ...fields,
  };
  expect(rowFieldsUntil(testChat("a", chatFields), state)).toBe(until);
});
