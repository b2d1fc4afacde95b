import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "../api/api-error";
import { BusinessEditor } from "./BusinessEditor";
import * as api from "./business-api";
import type { BusinessCard } from "./card";
import * as replies from "./quick-replies";

vi.mock("./business-api", () => ({
  fetchOwnBusinessCard: vi.fn(),
  saveBusinessCard: vi.fn(),
  deleteBusinessCard: vi.fn(),
}));
vi.mock("./quick-replies", async (original) => ({
  ...(await original<typeof import("./quick-replies")>()),
  readQuickReplies: vi.fn(),
  saveQuickReplies: vi.fn(),
}));

const fetchOwn = vi.mocked(api.fetchOwnBusinessCard);
const saveCard = vi.mocked(api.saveBusinessCard);
const deleteCard = vi.mocked(api.deleteBusinessCard);
const readReplies = vi.mocked(replies.readQuickReplies);
const saveReplies = vi.mocked(replies.saveQuickReplies);

const STORED: BusinessCard = { hours: [{ day: 1, open: "09:00", close: "12:00" }], timezone: "Europe/Berlin", intro: "Hi" };

beforeEach(() => {
  fetchOwn.mockResolvedValue({ card: null });
  readReplies.mockResolvedValue([]);
  saveCard.mockImplementation(async (card) => card);
  deleteCard.mockResolvedValue();
  saveReplies.mockResolvedValue();
});

const button = (name: string) => screen.getByRole("button", { name });
const switchOf = (day: string) => screen.getByRole("switch", { name: `Open on ${day}` });
const opens = (day: string) => screen.queryAllByLabelText(`${day} opens`).map((field) => (field as HTMLInputElement).value);
const closes = (day: string) => screen.queryAllByLabelText(`${day} closes`).map((field) => (field as HTMLInputElement).value);

async function shown() {
  render(<BusinessEditor />);
  await screen.findByRole("heading", { name: "Opening hours" });
}

describe("BusinessEditor", () => {
  it("shows nothing until the card is read, and only the failure when it cannot be", async () => {
    fetchOwn.mockRejectedValue(new ApiError({ status: 503, code: "down", message: "The service is down." }));
    const { container } = render(<BusinessEditor />);
    expect(container.textContent).toBe("");
    expect((await screen.findByRole("alert")).textContent).toBe("The service is down.");
    expect(screen.queryByRole("button", { name: "Publish" })).toBeNull();
  });

  it("switches a day on and off, adds and removes a break, and keeps the hours sorted", async () => {
    await shown();
    expect(within(screen.getByRole("switch", { name: "Open on Monday" })).queryByRole("button")).toBeNull();
    fireEvent.click(switchOf("Monday"));
    expect(opens("Monday")).toEqual(["09:00"]);
    expect(closes("Monday")).toEqual(["18:00"]);
    expect(screen.queryByRole("button", { name: "Remove this period" })).toBeNull();
    fireEvent.click(button("Add a break"));
    expect(opens("Monday")).toEqual(["09:00", "14:00"]);
    expect(screen.queryByRole("button", { name: "Add a break" })).toBeNull();
    expect(screen.getAllByRole("button", { name: "Remove this period" })).toHaveLength(2);

    fireEvent.change(screen.getAllByLabelText("Monday opens")[1]!, { target: { value: "08:00" } });
    expect(opens("Monday")).toEqual(["08:00", "09:00"]);
    fireEvent.click(screen.getAllByRole("button", { name: "Remove this period" })[0]!);
    expect(opens("Monday")).toEqual(["09:00"]);

    fireEvent.click(switchOf("Sunday"));
    fireEvent.click(switchOf("Wednesday"));
    fireEvent.click(button("Publish"));
    await screen.findByText("Published.");
    expect(saveCard.mock.calls[0]![0].hours.map((period) => period.day)).toEqual([0, 1, 3]);

    fireEvent.click(switchOf("Monday"));
    expect(opens("Monday")).toEqual([]);
    expect(switchOf("Monday").getAttribute("aria-checked")).toBe("false");
  });

  it("publishes the whole form with the zone trimmed, saves, and takes down", async () => {
    await shown();
    fireEvent.change(screen.getByLabelText("Time zone"), { target: { value: "  Europe/Berlin " } });
    fireEvent.change(screen.getByLabelText("Address"), { target: { value: "Main St 1" } });
    fireEvent.click(button("Publish"));
    expect((button("Publish") as HTMLButtonElement).disabled).toBe(true);
    expect((button("Save quick replies") as HTMLButtonElement).disabled).toBe(true);
    expect((await screen.findByRole("status")).textContent).toBe("Published.");
    expect(saveCard).toHaveBeenCalledWith({ hours: [], timezone: "Europe/Berlin", address: "Main St 1", intro: "", greeting: "", away: "" });
    expect((screen.getByLabelText("Time zone") as HTMLInputElement).value).toBe("Europe/Berlin");

    fireEvent.click(button("Save"));
    await waitFor(() => expect(saveCard).toHaveBeenCalledTimes(2));
    fireEvent.click(button("Take down"));
    await screen.findByText("Taken down.");
    expect((button("Publish") as HTMLButtonElement).disabled).toBe(false);
    expect(screen.queryByRole("button", { name: "Take down" })).toBeNull();
  });

  it("starts from a stored card as published, and reports a refusal as an alert", async () => {
    fetchOwn.mockResolvedValue({ card: STORED });
    await shown();
    expect(opens("Monday")).toEqual(["09:00"]);
    expect((screen.getByLabelText("Time zone") as HTMLInputElement).value).toBe("Europe/Berlin");
    saveCard.mockRejectedValueOnce(new ApiError({ status: 400, code: "bad_request", message: "Unknown time zone." }));
    fireEvent.click(button("Save"));
    expect((await screen.findByRole("alert")).textContent).toBe("Unknown time zone.");
    saveCard.mockRejectedValueOnce(new TypeError("network"));
    fireEvent.click(button("Save"));
    await waitFor(() => expect((screen.getByRole("alert")).textContent).toBe("Couldn’t save. Try again."));
    expect((screen.getByLabelText("Intro (shown on an empty chat)") as HTMLInputElement).value).toBe("Hi");
  });

  it("filters a shortcut as typed, stops at 50 rows, and saves the rows without rewriting them", async () => {
    readReplies.mockResolvedValue([{ shortcut: "hours", text: "9 to 6" }]);
    await shown();
    await screen.findByDisplayValue("hours");
    fireEvent.click(button("Add quick reply"));
    const shortcuts = () => screen.getAllByLabelText("Shortcut") as HTMLInputElement[];
    fireEvent.change(shortcuts()[1]!, { target: { value: "/Straße 1!_a-b c" } });
    expect(shortcuts()[1]!.value).toBe("Straße1_a-bc");
    fireEvent.change(screen.getAllByLabelText("Message")[1]!, { target: { value: "  padded  " } });
    fireEvent.click(button("Save quick replies"));
    await screen.findByText("Quick replies saved.");
    expect(saveReplies).toHaveBeenCalledWith([
      { shortcut: "hours", text: "9 to 6" },
      { shortcut: "Straße1_a-bc", text: "  padded  " },
    ]);
    expect((screen.getAllByLabelText("Message")[1] as HTMLInputElement).value).toBe("  padded  ");

    fireEvent.click(button("Remove /hours"));
    expect(shortcuts()).toHaveLength(1);
    const add = button("Add quick reply");
    for (let n = 1; n < 50; n += 1) fireEvent.click(add);
    expect(shortcuts()).toHaveLength(50);
    expect((button("Add quick reply") as HTMLButtonElement).disabled).toBe(true);
  });

  it("never writes over stored replies it could not read", async () => {
    readReplies.mockRejectedValue(new Error("no history key"));
    await shown();
    fireEvent.click(button("Add quick reply"));
    fireEvent.change(screen.getByLabelText("Shortcut"), { target: { value: "new" } });
    fireEvent.change(screen.getByLabelText("Message"), { target: { value: "New one" } });
    fireEvent.click(button("Save quick replies"));
    expect((await screen.findByRole("alert")).textContent).toBe("Couldn’t save. Try again.");
    expect(saveReplies).not.toHaveBeenCalled();

    readReplies.mockResolvedValue([{ shortcut: "old", text: "Kept" }]);
    fireEvent.click(button("Save quick replies"));
    await screen.findByText("Quick replies saved.");
    expect(saveReplies).toHaveBeenCalledWith([
      { shortcut: "old", text: "Kept" },
      { shortcut: "new", text: "New one" },
    ]);
  });
});
