// The profile section against the local service; the engine's privacy read and key sharing are stand-ins.
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { useLocalService } from "../../test/local-service";
import * as engine from "../engine";
import { readOwnProfile } from "../profiles";
import { emptyContents, vault } from "../vault";
import { ProfileEditor } from "./ProfileEditor";

vi.mock("../engine", () => ({ getPrivacy: vi.fn(), shareProfileWithAll: vi.fn() }));
// Photo preparation draws on a canvas, which the test's document has not: the file's text stands for its JPEG.
vi.mock("../files/prepare-profile-photo", () => ({
  prepareProfilePhoto: (file: Blob) =>
    new Promise<Uint8Array>((resolve) => {
      const reader = new FileReader();
      reader.onload = () => resolve(new Uint8Array(reader.result as ArrayBuffer));
      reader.readAsArrayBuffer(file);
    }),
}));

const HISTORY_KEY = new Uint8Array(32).fill(3);

describe("ProfileEditor", () => {
  const local = useLocalService();
  let alice: { userId: string };

  beforeAll(() => {
    URL.createObjectURL ??= () => "blob:photo";
    URL.revokeObjectURL ??= () => undefined;
  });

  beforeEach(async () => {
    alice = await local.service.signIn("alice", local.shell);
    vi.spyOn(vault, "read").mockImplementation(async () => ({ ...emptyContents(), historyKey: HISTORY_KEY }));
    vi.mocked(engine.getPrivacy).mockResolvedValue({ photo: "nobody", bio: "connections" });
    vi.mocked(engine.shareProfileWithAll).mockResolvedValue(undefined);
  });

  const region = (name: string) => within(screen.getByRole("region", { name }));
  /** The profile section, once the own profile has been read. */
  const ready = async () => {
    await waitFor(() => expect(screen.getByRole<HTMLButtonElement>("button", { name: "Save" }).disabled).toBe(false));
    return region("Your profile");
  };
  const status = () => waitFor(() => screen.getByRole("status").textContent);
  const press = (name: string, scope: Pick<typeof screen, "getByRole"> = screen) => act(async () => fireEvent.click(scope.getByRole("button", { name })));
  const choosePhoto = (text: string) =>
    act(async () =>
      fireEvent.change(screen.getByLabelText("Choose a profile photo"), { target: { files: [new File([text], "photo.png", { type: "image/png" })] } }),
    );

  it("saves the name and bio, shares the keys afresh, and refuses a bio over 300 characters", async () => {
    render(<ProfileEditor userId={alice.userId} username="alice" />);
    const form = await ready();
    fireEvent.change(form.getByLabelText("First name"), { target: { value: " Maya " } });
    fireEvent.change(form.getByLabelText("Bio"), { target: { value: "Night owl" } });
    await press("Save", form);
    expect(await status()).toBe("Profile saved.");
    expect(engine.shareProfileWithAll).toHaveBeenCalledTimes(1);
    expect(await readOwnProfile(alice.userId)).toMatchObject({ first: "Maya", last: "", bio: "Night owl" });
    expect(form.getByLabelText<HTMLInputElement>("First name").value).toBe("Maya");

    fireEvent.change(form.getByLabelText("Bio"), { target: { value: "x".repeat(301) } });
    await press("Save", form);
    await waitFor(() => expect(form.getByRole("alert").textContent).toBe("Bios can be up to 300 characters."));
    expect((await readOwnProfile(alice.userId)).bio).toBe("Night owl");
    expect(engine.shareProfileWithAll).toHaveBeenCalledTimes(1);
  });

  it("uploads photos, makes an earlier one current, deletes one and removes the current one", async () => {
    render(<ProfileEditor userId={alice.userId} username="alice" />);
    await ready();
    await choosePhoto("first");
    expect(await status()).toBe("Photo saved.");
    await choosePhoto("second");
    await waitFor(() => expect(screen.queryByRole("region", { name: "Earlier photos" })).not.toBeNull());
    const thumbnail = region("Earlier photos").getByRole("button", { name: "Earlier photo" });
    fireEvent.click(thumbnail);
    expect(thumbnail.getAttribute("aria-pressed")).toBe("true");
    await press("Use as my photo", region("Earlier photos"));
    expect(await waitFor(() => screen.getByText("Photo changed."))).toBeTruthy();
    const own = await readOwnProfile(alice.userId);
    expect(new TextDecoder().decode(own.photo?.data)).toBe("first");

    fireEvent.click(region("Earlier photos").getByRole("button", { name: "Earlier photo" }));
    await press("Delete", region("Earlier photos"));
    await waitFor(() => expect(screen.getByRole("status").textContent).toBe("Photo deleted."));
    expect(screen.queryByRole("region", { name: "Earlier photos" })).toBeNull();

    await press("Remove", region("Your profile"));
    await waitFor(() => expect(screen.getByRole("status").textContent).toBe("Photo removed."));
    expect(region("Your profile").getByRole("button", { name: "Add photo" })).toBeTruthy();
    expect(engine.shareProfileWithAll).toHaveBeenCalledTimes(5);
  });

  it("previews what a connection and someone the user only messages see", async () => {
    render(<ProfileEditor userId={alice.userId} username="alice" />);
    const form = await ready();
    fireEvent.change(form.getByLabelText("First name"), { target: { value: "Maya" } });
    fireEvent.change(form.getByLabelText("Bio"), { target: { value: "Night owl" } });
    await press("Save", form);
    await status();
    const preview = region("My Profile preview");
    expect(preview.getByText("Maya")).toBeTruthy();
    expect(preview.getByText("@alice")).toBeTruthy();
    expect(preview.queryByText("Night owl")).not.toBeNull();
    fireEvent.change(preview.getByLabelText("Preview as"), { target: { value: "stranger" } });
    expect(preview.queryByText("Night owl")).toBeNull();
    expect(preview.getByText("People who have never chatted with you see only your username.")).toBeTruthy();
  });

  it("shows why the profile cannot be read without the history key", async () => {
    vi.mocked(vault.read).mockImplementation(async () => emptyContents());
    render(<ProfileEditor userId={alice.userId} username="alice" />);
    expect((await screen.findByRole("alert")).textContent).toBe("This device does not hold the history key. Log in again.");
  });
});
