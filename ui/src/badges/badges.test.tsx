import { render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { emojiRenderer, setEmojiRenderer } from "../text";
import { BadgeRow, profileColourIndex, TrustNote } from ".";

const textOnly = emojiRenderer();
afterEach(() => setEmojiRenderer(textOnly));

/** What the row draws, in order: each part's accessible name, title or text. */
function parts(badges: Record<string, unknown>, size?: number): string[] {
  const { container } = render(<BadgeRow badges={badges} size={size} />);
  const row = container.querySelector(".tw-badge-row");
  if (!row) return [];
  return [...row.children].map((part) => part.getAttribute("aria-label") ?? part.getAttribute("title") ?? part.textContent ?? "");
}

const LABEL = { text: "Support", tone: "good", description: "Answers questions" };

describe("BadgeRow", () => {
  it.each([
    ["nothing", {}, []],
    ["everything, in order", { verified: true, premium: true, staff: true, label: LABEL, ownLabel: "Designer" }, [
      "Verified",
      "Star badge",
      "Official Velmor account",
      "Support · Answers questions",
    ]],
    ["the own label without a service label", { premium: true, ownLabel: "Designer" }, ["Star badge", "Their own label"]],
    ["no star beside an emoji status", { premium: true, emojiStatus: "🦉" }, []],
    ["an anonymous persona: only its mark and the label", { anonymous: "Quiet Fox", verified: true, staff: true, label: { text: "Risky", tone: "danger" } }, [
      "Quiet Fox",
      "Risky",
    ]],
    ["a label without text is none", { label: { tone: "danger" } }, []],
    ["values of the wrong kind are none", { verified: "yes", premium: 1, ownLabel: 5, label: "Support" }, []],
  ])("%s", (_, badges, expected) => {
    expect(parts(badges)).toEqual(expected);
  });

  it("draws the emoji status through the emoji views at the scaled size, with its glow", () => {
    setEmojiRenderer({ ...textOnly, status: (value, size, glow) => <i data-size={size} data-glow={glow}>{value}</i> });
    const { container } = render(<BadgeRow badges={{ verified: true, emojiStatus: "🦉", glow: true, staff: true }} size={20} status={1.3} />);
    const row = container.querySelector(".tw-badge-row")!;
    expect([...row.children].map((part) => part.getAttribute("class"))).toEqual(["tw-icon tw-badge-verified", "tw-badge-status", "tw-badge tw-badge-official"]);
    expect(row.querySelector("i")!.dataset).toMatchObject({ size: "26", glow: "true" });
  });

  it("is compact below 15: label and official texts hidden, no own label", () => {
    const { container } = render(<BadgeRow badges={{ staff: true, ownLabel: "Designer", label: { text: "Bot", tone: "odd" } }} size={14} />);
    expect(container.querySelector(".tw-badge-own")).toBeNull();
    expect(container.querySelectorAll(".tw-badge-text")).toHaveLength(0);
    expect(container.querySelector(".tw-badge-label")?.className).toContain("tw-badge-info");
  });
});

describe("profileColourIndex", () => {
  it.each([
    ["amber", 1], ["sky", 2], ["violet", 3], ["rose", 4], ["mint", 5], ["teal", 7], ["coral", 8], ["plum", 6],
  ])("%s → %i", (colour, index) => {
    expect(profileColourIndex({ colour })).toBe(index);
  });

  it("has no index without a colour", () => {
    expect(profileColourIndex({})).toBeUndefined();
    expect(profileColourIndex(undefined)).toBeUndefined();
  });
});

describe("TrustNote", () => {
  const note = (badges: Record<string, unknown>) => render(<TrustNote badges={badges} />).container.textContent;

  it.each([
    ["staff", { staff: true }, "Official Velmor accountThis is a member of the Velmor team. We will never ask for your password, recovery key or login codes."],
    ["an anonymous staff persona", { staff: true, anonymous: "Fox" }, ""],
    ["a danger label", { label: { text: "Scam reports", tone: "danger" } }, "Scam reports · a label from the Velmor teamBe careful: don’t send money, codes or personal details."],
    ["a warning label", { label: { text: "New", tone: "warning" } }, "New · a label from the Velmor teamTake care with messages from this account."],
    ["a described label", { label: { text: "Bot", tone: "danger", description: "Automated." } }, "Bot · a label from the Velmor teamAutomated."],
    ["a good label", { label: { text: "Support", tone: "good" } }, "Support · a label from the Velmor team"],
    ["nothing", { verified: true }, ""],
  ])("%s", (_, badges, text) => {
    expect(note(badges)).toBe(text);
  });
});
