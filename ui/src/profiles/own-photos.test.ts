// The own profile's photos and its re-sealing, against the local service.
import { beforeEach, describe, expect, it, vi } from "vitest";
import { useLocalService } from "../../test/local-service";
import { base64url } from "../codec/base64";
import { emptyContents, vault } from "../vault";
import {
  deleteProfilePhoto,
  listOwnPhotos,
  openProfileSegment,
  readOwnProfile,
  removeCurrentPhoto,
  resealOwnProfile,
  saveName,
  saveSegment,
  setCurrentPhoto,
  uploadProfilePhoto,
} from ".";

const HISTORY_KEY = new Uint8Array(32).map((_, index) => 200 - index);
const encode = (text: string) => new TextEncoder().encode(text);
const decode = (bytes: Uint8Array | undefined) => new TextDecoder().decode(bytes);

describe("the own photos", () => {
  const local = useLocalService();
  let alice: { userId: string; accessToken: string };

  beforeEach(async () => {
    alice = await local.service.signIn("alice", local.shell);
    vi.spyOn(vault, "read").mockImplementation(async () => ({ ...emptyContents(), historyKey: HISTORY_KEY }));
  });

  const record = () =>
    local.service.call<{ segments: { segment: string; blob: string }[]; photos: { id: string; current: boolean }[] }>(
      "GET",
      `/v1/profiles/${alice.userId}`,
      undefined,
      alice.accessToken,
    );
  const blobOf = async (path: string) => base64url.decode((await local.service.call<{ blob: string }>("GET", path, undefined, alice.accessToken)).blob);

  it("re-seals name, bio and photo under new keys, replacing the current photo so the count stays", async () => {
    await saveName(alice.userId, "Maya", "Lind");
    await saveSegment(alice.userId, "bio", "Night owl");
    const first = await uploadProfilePhoto(alice.userId, encode("first"));
    const current = await uploadProfilePhoto(alice.userId, encode("second"));
    const before = await readOwnProfile(alice.userId);

    await resealOwnProfile(alice.userId);

    const { photos, segments } = await record();
    expect(photos).toHaveLength(2);
    expect(photos.map((photo) => photo.id)).toContain(first);
    expect(photos.map((photo) => photo.id)).not.toContain(current);
    const after = await readOwnProfile(alice.userId);
    expect(after).toMatchObject({ first: "Maya", last: "Lind", bio: "Night owl" });
    expect(decode(after.photo?.data)).toBe("second");
    expect(after.keys.photo?.id).not.toBe(current);
    // The keys handed out before open nothing of the new blobs.
    for (const { segment, blob } of segments) {
      const oldKey = base64url.decode(before.keys[segment as "name" | "bio"]!);
      await expect(openProfileSegment(oldKey, alice.userId, segment as "name" | "bio", base64url.decode(blob))).rejects.toThrow();
    }
    const newPhoto = await blobOf(`/v1/profiles/${alice.userId}/photos/${after.keys.photo!.id}`);
    await expect(openProfileSegment(base64url.decode(before.keys.photo!.key), alice.userId, "photo", newPhoto)).rejects.toThrow();
  });

  it("re-seals an empty profile without writing anything", async () => {
    local.service.sent.length = 0;
    await resealOwnProfile(alice.userId);
    expect(local.service.sent.filter((request) => request.method !== "GET")).toEqual([]);
  });

  it("lists the photos that open, leaving out a damaged or foreign one", async () => {
    const earlier = await uploadProfilePhoto(alice.userId, encode("earlier"));
    await local.service.call("POST", "/v1/profiles/me/photos", { blob: base64url.encode(new Uint8Array(80).fill(1)) }, alice.accessToken);
    const current = await uploadProfilePhoto(alice.userId, encode("current"));
    const listed = await listOwnPhotos(alice.userId);
    expect(listed.map(({ id, current: isCurrent, image }) => [id, isCurrent, decode(image.data), image.type])).toEqual([
      [current, true, "current", "image/jpeg"],
      [earlier, false, "earlier", "image/jpeg"],
    ]);
    expect((await record()).photos).toHaveLength(3);
  });

  it("makes an earlier photo current, deletes one, and removes the current one only when there is one", async () => {
    const earlier = await uploadProfilePhoto(alice.userId, encode("earlier"));
    const other = await uploadProfilePhoto(alice.userId, encode("other"));
    const current = await uploadProfilePhoto(alice.userId, encode("current"));

    await setCurrentPhoto(earlier);
    expect(decode((await readOwnProfile(alice.userId)).photo?.data)).toBe("earlier");
    await deleteProfilePhoto(other);
    expect((await record()).photos.map((photo) => photo.id).sort()).toEqual([current, earlier].sort());

    await removeCurrentPhoto(alice.userId);
    expect((await record()).photos).toEqual([{ id: current, current: false }]);
    expect((await readOwnProfile(alice.userId)).photo).toBeUndefined();
    local.service.sent.length = 0;
    await removeCurrentPhoto(alice.userId);
    expect(local.service.sent.filter((request) => request.method === "DELETE")).toEqual([]);
  });

  it("refuses to list the photos without the history key", async () => {
    vi.mocked(vault.read).mockImplementation(async () => emptyContents());
    await expect(listOwnPhotos(alice.userId)).rejects.toThrow("This device does not hold the history key. Log in again.");
  });
});
