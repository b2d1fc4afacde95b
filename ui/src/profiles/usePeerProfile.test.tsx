import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { raiseEngineEvent } from "../engine/events";
import type { Profile } from "./own-profile";

const read = vi.hoisted(() => vi.fn<(userId: string) => Promise<Profile>>());
vi.mock("./peer-profiles", () => ({ peerProfile: read }));
const { usePeerProfile } = await import("./usePeerProfile");

const made: string[] = [];
const revoked: string[] = [];
beforeEach(() => {
  made.length = 0;
  revoked.length = 0;
  Object.assign(URL, {
    createObjectURL: () => {
      made.push(`blob:${made.length + 1}`);
      return made[made.length - 1];
    },
    revokeObjectURL: (url: string) => revoked.push(url),
  });
});
afterEach(() => read.mockReset());

const profile = (name: string, photo?: string): Profile => ({
  first: name,
  last: "",
  name,
  bio: "",
  ...(photo ? { photo: { data: new TextEncoder().encode(photo), type: "image/png" } } : {}),
});
const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

it("reads on the user's profile events only, keeps one object URL per shown photo and the last value on a failure", async () => {
  read.mockResolvedValueOnce(profile("Bob", "one"));
  const { result, unmount } = renderHook(() => usePeerProfile("bob"));
  await settle();
  expect(result.current).toEqual({ name: "Bob", bio: "", photoUrl: "blob:1" });

  act(() => raiseEngineEvent("profile", { userId: "carol" }));
  expect(read).toHaveBeenCalledTimes(1);

  read.mockResolvedValueOnce(profile("Bob Brown", "two"));
  act(() => raiseEngineEvent("profile", { userId: "bob" }));
  await settle();
  expect(result.current).toEqual({ name: "Bob Brown", bio: "", photoUrl: "blob:2" });
  expect(revoked).toEqual(["blob:1"]);

  read.mockRejectedValueOnce(new Error("vault: locked"));
  act(() => raiseEngineEvent("profile", { userId: "bob" }));
  await settle();
  expect(result.current.name).toBe("Bob Brown");

  unmount();
  expect(revoked).toEqual(["blob:1", "blob:2"]);
  act(() => raiseEngineEvent("profile", { userId: "bob" }));
  expect(read).toHaveBeenCalledTimes(3);
});

it("is empty without a user id", () => {
  const { result } = renderHook(() => usePeerProfile(undefined));
  expect(result.current).toEqual({ name: "", bio: "" });
  expect(read).not.toHaveBeenCalled();
});
