import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setLanguage } from "../i18n";
import { AboutBusiness } from "./AboutBusiness";
import { AwayNote } from "./AwayNote";
import * as api from "./business-api";
import { BusinessInfo } from "./BusinessInfo";
import type { BusinessCard } from "./card";
import { OpenStateBadge } from "./OpenStateBadge";
import { useBusinessCard } from "./useBusinessCard";

const BERLIN: BusinessCard = {
  hours: [
    { day: 1, open: "14:00", close: "18:00" },
    { day: 1, open: "09:00", close: "12:00" },
  ],
  timezone: "Europe/Berlin",
  address: "Hauptstraße 1\nHinterhaus",
  intro: "We fix bikes.\nAll kinds.",
  greeting: "Say hello :smile: https://example.com",
  away: "Back at two.",
};

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
});
afterEach(() => {
  vi.useRealTimers();
  setLanguage("en");
});
const atBerlin = (iso: string) => vi.setSystemTime(new Date(iso));

describe("the card's views", () => {
  it.each([
    ["2026-03-02T11:30:00Z", "Closed · opens Monday 14:00"],
    ["2026-03-02T09:00:00Z", "Open now · until 12:00"],
  ])("badge at %s", (instant, text) => {
    atBerlin(instant);
    render(<OpenStateBadge card={BERLIN} />);
    expect(screen.getByText(text)).toBeTruthy();
  });

  it("shows no badge and no away note without hours", () => {
    const { container } = render(
      <>
        <OpenStateBadge card={{ ...BERLIN, hours: [] }} />
        <AwayNote card={{ ...BERLIN, hours: [] }} />
      </>,
    );
    expect(container.textContent).toBe("");
  });

  it("lists the hours Monday first, in stored order, with the zone and the address", () => {
    atBerlin("2026-03-02T11:30:00Z");
    render(<BusinessInfo card={BERLIN} />);
    const region = screen.getByRole("region", { name: "Business" });
    const days = [...region.querySelectorAll(".tw-business-day")].map((row) => row.textContent);
    expect(days).toEqual([
      "Monday14:00\u201318:00, 09:00\u201312:00",
      "TuesdayClosed",
      "WednesdayClosed",
      "ThursdayClosed",
      "FridayClosed",
      "SaturdayClosed",
      "SundayClosed",
    ]);
    expect(screen.getByText("Times in Europe/Berlin")).toBeTruthy();
    expect(region.querySelector(".tw-business-address")?.textContent).toBe("Hauptstraße 1\nHinterhaus");
  });

  it("shows the about region as plain text, and the away note only while closed", () => {
    atBerlin("2026-03-02T11:30:00Z");
    const { rerender } = render(
      <>
        <AboutBusiness name="Bike Shop" card={BERLIN} />
        <AwayNote card={BERLIN} />
      </>,
    );
    const about = screen.getByRole("region", { name: "About Bike Shop" });
    expect(about.querySelector("a, img")).toBeNull();
    expect(about.textContent).toContain("We fix bikes.\nAll kinds.");
    expect(about.textContent).toContain("Say hello :smile: https://example.com");
    expect(screen.getByRole("note").textContent).toBe("Away · Back at two.");
    atBerlin("2026-03-02T09:00:00Z");
    rerender(
      <>
        <AboutBusiness name="Bike Shop" card={{ ...BERLIN, intro: "", greeting: "" }} />
        <AwayNote card={BERLIN} />
      </>,
    );
    expect(screen.queryByRole("region")).toBeNull();
    expect(screen.queryByRole("note")).toBeNull();
  });

  it("keeps times as stored in Arabic", () => {
    setLanguage("ar");
    atBerlin("2026-03-02T11:30:00Z");
    render(<OpenStateBadge card={BERLIN} />);
    expect(screen.getByText("مغلق · يفتح الاثنين 14:00")).toBeTruthy();
  });
});

describe("useBusinessCard", () => {
  function Shown({ userId }: { userId?: string }) {
    const card = useBusinessCard(userId);
    return <p>{card ? card.intro : "none"}</p>;
  }

  it("drops an answer for an earlier user and shows none after a failure", async () => {
    let answerA: (card: BusinessCard | null) => void = () => undefined;
    const fetch = vi.spyOn(api, "fetchBusinessCard").mockImplementation((userId) =>
      userId === "a" ? new Promise((resolve) => (answerA = resolve)) : userId === "b" ? Promise.resolve({ ...BERLIN, intro: "B" }) : Promise.reject(new Error("down")),
    );
    const { rerender } = render(<Shown userId="a" />);
    expect(screen.getByText("none")).toBeTruthy();
    rerender(<Shown userId="b" />);
    expect(await screen.findByText("B")).toBeTruthy();
    await act(async () => answerA({ ...BERLIN, intro: "A" }));
    expect(screen.getByText("B")).toBeTruthy();
    rerender(<Shown userId="c" />);
    expect(await screen.findByText("none")).toBeTruthy();
    rerender(<Shown />);
    expect(screen.getByText("none")).toBeTruthy();
    expect(fetch).toHaveBeenCalledTimes(3);
  });
});
