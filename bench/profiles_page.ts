// The profiles benchmark's page side in the real program, bundled into its probe: the reader's session and a
// vault holding the peers' keys, then the timed rounds through the client's own profile store and API client
// over the shell's HTTP bridge.
import { apiClient } from "../ui/src/api/client";
import { storeSession } from "../ui/src/bridge/shell-bridge";
import { base64url } from "../ui/src/codec/base64";
import { forgetPeerProfiles, peerProfile } from "../ui/src/profiles";
import { vault } from "../ui/src/vault";
import { timeProfiles, type ProfileTimings } from "./profiles_timing";
import type { PeerKeys } from "./profiles_workload";

export { drawPhoto } from "./profiles_photo";

export async function runProfilesBench(userId: string, accessToken: string, keys: Record<string, PeerKeys>, rounds: number): Promise<ProfileTimings> {
  await storeSession({ accessToken });
  await vault.create(userId, null);
  await vault.update(async (contents) => ({ contents: { ...contents, profileKeys: keys }, result: undefined }));
  const api = apiClient();
  return timeProfiles(
    {
      peerProfile,
      forgetPeerProfiles: () => forgetPeerProfiles(),
      profile: async (id) => (await api.GET("/v1/profiles/{userId}", { params: { path: { userId: id } } })).data,
      photo: async (id, photoId) => (await api.GET("/v1/profiles/{userId}/photos/{photoId}", { params: { path: { userId: id, photoId } } })).data,
      decode: (text) => base64url.decode(text),
    },
    keys,
    rounds,
  );
}
