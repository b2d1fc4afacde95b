// The profile requests of the service, each through the session.
import { apiClient } from "../api/client";
import { ApiError } from "../api/api-error";
import { expectData } from "../api/expect-data";
import { base64url } from "../codec/base64";
import { withSession } from "../session/with-session";

export interface ProfileRecord {
  segments: { segment: string; blob: string }[];
  photos: { id: string; current: boolean }[];
}

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null;

/** The record with its lists kept to well-formed entries. */
function profileRecordOf(value: unknown): ProfileRecord {
  const list = (field: string) => (isRecord(value) && Array.isArray(value[field]) ? (value[field] as unknown[]).filter(isRecord) : []);
  return {
    segments: list("segments").flatMap((entry) =>
      typeof entry.segment === "string" && typeof entry.blob === "string" ? [{ segment: entry.segment, blob: entry.blob }] : [],
    ),
    photos: list("photos").flatMap((entry) => (typeof entry.id === "string" ? [{ id: entry.id, current: entry.current === true }] : [])),
  };
}

export async function fetchProfile(userId: string): Promise<ProfileRecord> {
  const data = await withSession(() => expectData(apiClient().GET("/v1/profiles/{userId}", { params: { path: { userId } } })));
  return profileRecordOf(data);
}

export async function fetchPhoto(userId: string, photoId: string): Promise<Uint8Array> {
  const { blob } = await withSession(() =>
    expectData(apiClient().GET("/v1/profiles/{userId}/photos/{photoId}", { params: { path: { userId, photoId } } })),
  );
  return base64url.decode(blob);
}

export async function putSegment(segment: "name" | "bio", blob: Uint8Array): Promise<void> {
  await withSession(() =>
    expectData(apiClient().PUT("/v1/profiles/me/segments/{segment}", { params: { path: { segment } }, body: { blob: base64url.encode(blob) } })),
  );
}

/** Removes the segment; one the service does not have counts as removed. */
export async function deleteSegment(segment: "name" | "bio"): Promise<void> {
  try {
    await withSession(() => expectData(apiClient().DELETE("/v1/profiles/me/segments/{segment}", { params: { path: { segment } } })));
  } catch (error) {
    if (!(error instanceof ApiError && error.status === 404)) throw error;
  }
}

export async function postPhoto(blob: Uint8Array): Promise<string> {
  const { id } = await withSession(() => expectData(apiClient().POST("/v1/profiles/me/photos", { body: { blob: base64url.encode(blob) } })));
  return id;
}

export async function deletePhoto(photoId: string): Promise<void> {
  await withSession(() => expectData(apiClient().DELETE("/v1/profiles/me/photos/{photoId}", { params: { path: { photoId } } })));
}

export async function putCurrentPhoto(photoId: string): Promise<void> {
  await withSession(() => expectData(apiClient().PUT("/v1/profiles/me/photos/{photoId}/current", { params: { path: { photoId } } })));
}
