import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FoundUser } from "../engine/people";
import { contactUsers, enterPick, loadContacts, newChatQuery, newChatStatus, type Contact } from "./new-chat";
import { NewChatDialog } from "./NewChatDialog";

vi.mock("../profiles/peer-profiles", async (original) => ({
  ...(await original<object>()),
  peerProfile: async () => ({ first: "", last: "", name: "", bio: "" }),
}));

const contactsAnswer = vi.hoisted(() => ({ next: (): Promise<unknown> => Promise.resolve({ contacts: [] }) }));
vi.mock("../session/with-session", () => ({ withSession: () => contactsAnswer.next() }));

const user = (id: string, username: string): FoundUser => ({ id, username, badges: {} });
const contact = (id: string, username: string, name = ""): Contact => ({ ...user(id, username), name });

describe("the new-chat rules", () => {
  it("keeps only contact entries with an id and a user name", () => {
    const body = {
      contacts: [
        { user: { id: "u1", username: "maya", badges: { verified: true } } },
        { user: { id: "", username: "nobody" } },
        { user: { id: "u3" } },
        { user: { id: "u4", username: "sam", badges: "junk" } },
        { id: "u5", username: "flat" },
        null,
      ],
    };
    expect(contactUsers(body)).toEqual([
      { id: "u1", username: "maya", badges: { verified: true } },
      { id: "u4", username: "sam", badges: {} },
    ]);
    expect(contactUsers({ contacts: "none" })).toEqual([]);
    expect(contactUsers(null)).toEqual([]);
  });

  it("names each contact from its profile; an unreadable profile leaves the name empty, a failed load gives none", async () => {
    contactsAnswer.next = async () => ({ contacts: [{ user: { id: "u1", username: "maya" } }, { user: { id: "u2", username: "sam" } }] });
    const read = vi.fn(async (userId: string) => {
      if (userId === "u2") throw new Error("no keys");
      return { name: "Maya Lind" };
    });
    expect(await loadContacts(read)).toEqual([contact("u1", "maya", "Maya Lind"), contact("u2", "sam")]);
    contactsAnswer.next = () => Promise.reject(new Error("offline"));
    expect(await loadContacts(read)).toEqual([]);
  });

  it.each([
    ["  @Maya ", "maya"],
    ["@@maya", "@maya"],
    ["Maya Lind", "maya lind"],
  ])("query %j → %j", (text, query) => expect(newChatQuery(text)).toBe(query));

  it.each([
    [[user("1", "maya")], [user("2", "mark")], "ma", "maya"],
    [[], [user("2", "mark")], "mar", "mark"],
    [[], [], "new_person", "new_person"],
    [[], [], "ab", null],
    [[], [], "maya lind", null],
    [[], [], "x".repeat(33), null],
  ])("Enter with contacts %j and people %j on %j picks %j", (contacts, people, query, picked) => {
    expect(enterPick(contacts, people, query)).toBe(picked);
  });

  const input = { loaded: true, anyContacts: true, anyShown: false, query: "", searching: false };
  it.each([
    [{ loaded: false }, "Loading…"],
    [{ anyShown: true }, null],
    [{ query: "mar", searching: true }, "Searching…"],
    [{ query: "mar" }, "No one found. Check the username."],
    [{ query: "ma" }, "No contacts match."],
    [{ query: "ma", anyContacts: false }, "Type a username (3 or more letters) to find someone."],
    [{ anyContacts: false }, "Type a username (3 or more letters) to find someone."],
  ])("status %j → %j", (fields, status) => expect(newChatStatus({ ...input, ...fields })).toBe(status));
});

describe("NewChatDialog", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function openDialog(contacts: Contact[] = [contact("u1", "maya", "Maya Lind"), contact("u2", "sam")]) {
    let loaded!: (list: Contact[]) => void;
    const asked: { query: string; answer: (found: FoundUser[]) => void }[] = [];
    const searchPeople = vi.fn((query: string) => new Promise<FoundUser[]>((answer) => asked.push({ query, answer })));
    const onPick = vi.fn();
    const onClose = vi.fn();
    render(<NewChatDialog contacts={() => new Promise((done) => (loaded = done))} searchPeople={searchPeople} onPick={onPick} onClose={onClose} />);
    const field = screen.getByRole("searchbox", { name: "Search people" }) as HTMLInputElement;
    const type = (text: string) => fireEvent.change(field, { target: { value: text } });
    return { load: () => act(async () => loaded(contacts)), asked, searchPeople, onPick, onClose, field, type };
  }
  const wait = (ms: number) => act(async () => void vi.advanceTimersByTime(ms));
  const names = () => screen.queryAllByRole("button").filter((button) => button.className.includes("tw-chat-row")).map((row) => row.querySelector(".tw-chat-row-name")!.textContent);

  it("focuses the field (no autocomplete, no spell check), says Loading… until the contacts come, then lists them all", async () => {
    const { load, field } = openDialog();
    expect(document.activeElement).toBe(field);
    expect(field.placeholder).toBe("Name or @username");
    expect(field.getAttribute("autocomplete")).toBe("off");
    expect(field.getAttribute("spellcheck")).toBe("false");
    expect(screen.getByRole("status").textContent).toBe("Loading…");
    await load();
    expect(names()).toEqual(["Maya Lind", "@sam"]);
  });

  it("filters contacts by user name or name, and searches people only from 3 characters, 250 ms after the last change", async () => {
    const { load, type, searchPeople, asked } = openDialog();
    await load();
    type("lin");
    expect(names()).toEqual(["Maya Lind"]);
    type("sa");
    await wait(300);
    expect(names()).toEqual(["@sam"]);
    expect(searchPeople).not.toHaveBeenCalled();
    type("sam");
    await wait(249);
    expect(searchPeople).not.toHaveBeenCalled();
    await wait(1);
    expect(searchPeople).toHaveBeenCalledWith("sam");
    await act(async () => asked[0]!.answer([{ id: "u2", username: "sam", badges: {} }, { id: "u7", username: "samira", badges: {} }]));
    expect(screen.getByRole("heading", { name: "People" })).toBeTruthy();
    expect(names()).toEqual(["@sam", "@samira"]);
  });

  it("drops people found for an earlier query", async () => {
    const { load, type, asked } = openDialog([]);
    await load();
    type("zed");
    await wait(250);
    type("zedd");
    await wait(250);
    await act(async () => asked[0]!.answer([user("u8", "zed")]));
    expect(names()).toEqual([]);
    expect(screen.getByRole("status").textContent).toBe("Searching…");
    await act(async () => asked[1]!.answer([]));
    expect(screen.getByRole("status").textContent).toBe("No one found. Check the username.");
  });

  it("Enter picks the first contact, else the typed user name; a click picks that entry", async () => {
    const { load, type, field, onPick } = openDialog();
    await load();
    type("@MA");
    fireEvent.keyDown(field, { key: "Enter" });
    expect(onPick).toHaveBeenLastCalledWith("maya");
    type("nobody_here");
    fireEvent.keyDown(field, { key: "Enter" });
    expect(onPick).toHaveBeenLastCalledWith("nobody_here");
    type("no");
    fireEvent.keyDown(field, { key: "Enter" });
    expect(onPick).toHaveBeenCalledTimes(2);
    type("");
    fireEvent.click(screen.getByText("@sam").closest("button")!);
    expect(onPick).toHaveBeenLastCalledWith("sam");
  });

  it("Escape and Cancel close it", async () => {
    const { onClose } = openDialog();
    fireEvent.keyDown(document, { key: "Escape" });
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
