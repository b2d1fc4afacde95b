// Runs in Node through vite-node (see bench/profiles): on the settings page in Chromium against the
// local service over TLS, a reader opens the profiles of 200 peers (name, bio and a 640 px photo
// each) with `peerProfile`, cold, beside bare Web Crypto opens of the same blobs after the same GETs,
// in the same page; prints one JSON line of medians in milliseconds. The service runs in a process of its
// own, as in the WebKitGTK half, so the fake shell and the browser driver have this process's thread to
// themselves.
import { join } from "node:path";
import type { SettingsHarness } from "../ui/harness/settings/main";
import { startWorld, type Client } from "../ui/engine-browser/world";
import { pageBundle } from "./page_bundle";
import type { timeProfiles } from "./profiles_timing";
import { drawPhoto } from "./profiles_photo";
import { median, PEERS, ROUNDS, storePeerProfiles, type PeerKeys } from "./profiles_workload";

const inPage = <T, A>(client: Client, fn: (harness: SettingsHarness, arg: A) => T | Promise<T>, arg: A) =>
  client.run(fn as unknown as Parameters<Client["run"]>[0], arg) as Promise<T>;

async function main() {
  const world = await startWorld("settings", { ownProcess: true });
  try {
    const reader = await world.client("reader", await world.account("reader"));
    const jpeg = Buffer.from(await inPage(reader, drawPhoto, undefined), "base64");
    const peers = [];
    for (let n = 0; n < PEERS; n += 1) peers.push(await world.account(`peer_${n}`));
    const keys = await storePeerProfiles(world.service.apiBase, peers, jpeg);
    await inPage(
      reader,
      (harness, given: Record<string, PeerKeys>) => harness.vault.vault.update(async (contents) => ({ contents: { ...contents, profileKeys: given }, result: undefined })),
      keys,
    );

    await reader.page.evaluate(await pageBundle(join(__dirname, "profiles_timing.ts"), "profilesTiming"));
    const timings = await inPage(
      reader,
      (harness, arg: { keys: Record<string, PeerKeys>; rounds: number }) => {
        const api = harness.engine.mainIdentity().api;
        const timing = (globalThis as unknown as { profilesTiming: { timeProfiles: typeof timeProfiles } }).profilesTiming;
        return timing.timeProfiles(
          {
            peerProfile: harness.profiles.peerProfile,
            forgetPeerProfiles: () => harness.profiles.forgetPeerProfiles(),
            profile: async (userId) => (await api.GET("/v1/profiles/{userId}", { params: { path: { userId } } })).data,
            photo: async (userId, photoId) => (await api.GET("/v1/profiles/{userId}/photos/{photoId}", { params: { path: { userId, photoId } } })).data,
            decode: (text) => harness.base64url.decode(text),
          },
          arg.keys,
          arg.rounds,
        );
      },
      { keys, rounds: ROUNDS },
    );
    console.log(JSON.stringify({ peers: PEERS, photoBytes: jpeg.length, engineMs: median(timings.engine), rawMs: median(timings.raw), complete: timings.complete }));
  } finally {
    await world.close();
  }
}

await main();
