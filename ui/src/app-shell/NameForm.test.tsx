import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, test, vi } from "vitest";
import { NameForm, type NameSaving } from "./NameForm";

function deferred() {
  let resolve!: () => void;
  const promise = new Promise<void>((yes) => (resolve = yes));
  return { promise, resolve };
}

let saving: { [K in keyof NameSaving]: ReturnType<typeof vi.fn> } & NameSaving;
const onDone = vi.fn();

beforeEach(() => {
  saving = {
    saveName: vi.fn(async () => undefined),
    savePhoto: vi.fn(async () => undefined),
    shareProfileWithAll: vi.fn(async () => undefined),
  } as typeof saving;
  onDone.mockReset();
  // jsdom has no object URLs.
  Object.assign(URL, { createObjectURL: () => "blob:preview", revokeObjectURL: () => undefined });
});

const mount = () => render(<NameForm userId="user-1" onDone={onDone} saving={saving} />);
const submit = () => fireEvent.click(screen.getByRole("button", { name: /Continue|Saving…/ }));

describe("the first-run name form", () => {
  test("a first name that is blank after trimming is asked for, and nothing is saved", () => {
    mount();
    expect(document.activeElement).toBe(screen.getByLabelText("First name"));
    fireEvent.change(screen.getByLabelText("First name"), { target: { value: "   " } });
    submit();
    expect(screen.getByRole("alert").textContent).toBe("Enter your first name.");
    expect(saving.saveName).not.toHaveBeenCalled();
  });

  test("saves the name, then the picked photo, starts sharing the profile and goes on; busy meanwhile", async () => {
    const photoSaved = deferred();
    saving.savePhoto.mockReturnValue(photoSaved.promise);
    saving.shareProfileWithAll.mockRejectedValue(new Error("dropped"));
    mount();
    const photo = new File([new Uint8Array([1, 2, 3])], "me.png", { type: "image/png" });
    fireEvent.change(document.querySelector("input[type=file]")!, { target: { files: [photo] } });
    expect(screen.getByRole("button", { name: "Change photo" })).toBeTruthy();
    fireEvent.change(screen.getByLabelText("First name"), { target: { value: "Ann" } });
    fireEvent.change(screen.getByLabelText("Last name (optional)"), { target: { value: "Lee" } });
    submit();
    await screen.findByRole("button", { name: "Saving…" });
    expect(saving.saveName).toHaveBeenCalledWith("user-1", "Ann", "Lee");
    await waitFor(() => expect(saving.savePhoto).toHaveBeenCalledWith("user-1", photo));
    expect(onDone).not.toHaveBeenCalled();
    await act(async () => photoSaved.resolve());
    expect(saving.shareProfileWithAll).toHaveBeenCalledTimes(1);
    expect(onDone).toHaveBeenCalledTimes(1);
  });

  test.each([
    ["the error's message", new Error("First and last name can be up to 64 characters each."), "First and last name can be up to 64 characters each."],
    ["a general text for anything else", "boom", "Could not save your name."],
  ])("a failure shows %s and the form can be sent again", async (_, failure, shown) => {
    saving.saveName.mockRejectedValueOnce(failure);
    mount();
    fireEvent.change(screen.getByLabelText("First name"), { target: { value: "Ann" } });
    submit();
    expect((await screen.findByRole("alert")).textContent).toBe(shown);
    expect(saving.savePhoto).not.toHaveBeenCalled();
    submit();
    await waitFor(() => expect(onDone).toHaveBeenCalledTimes(1));
  });
});
