// The WebKitGTK half of bench/profiles: the real program (its asset scheme, IPC router and HTTP bridge) against
// the local service over TLS. A first run of the program draws the peers' photo in its page; the peers are
// stored from here; a second run opens their profiles through the client's own profile store beside bare Web
// Crypto opens of the same blobs after the same GETs. Prints one JSON line of medians in milliseconds.
//
//   vite-node bench/profiles_webkit.ts BUILD_DIR     (run by bench/profiles in a desktop session)
import { join } from "node:path";
import { startLocalService } from "../tests/program/local_service.mjs";
import { pageBundle } from "./page_bundle";
import { inProgram, programPageDefines } from "./program_steps";
import { median, PEERS, ROUNDS, storePeerProfiles, type PeerAccount } from "./profiles_workload";
import type { ProfileTimings } from "./profiles_timing";

const apiBase = process.env.VELMOR_API_BASE!;
const page = await pageBundle(join(__dirname, "profiles_page.ts"), "profilesBench", programPageDefines(apiBase));

const inPage = <T>(step: string, body: string) => inProgram<T>(page, "profiles-bench", step, body);

const service = await startLocalService();
try {
  type Made = { user: { id: string }; session: { accessToken: string } };
  const account = async (username: string): Promise<PeerAccount> => {
    const { user, session } = (await service.control("POST", "/test/accounts", { username })) as Made;
    return { userId: user.id, accessToken: session.accessToken };
  };
  const reader = await account("reader");
  const photo = await inPage<{ photo: string }>("photo", "return { photo: await profilesBench.drawPhoto() };");
  const jpeg = Buffer.from(photo.photo, "base64");
  const peers = [];
  for (let n = 0; n < PEERS; n += 1) peers.push(await account(`peer_${n}`));
  const keys = await storePeerProfiles(apiBase, peers, jpeg);
  const timings = await inPage<ProfileTimings>(
    "open",
    `return await profilesBench.runProfilesBench(${JSON.stringify(reader.userId)}, ${JSON.stringify(reader.accessToken)}, ${JSON.stringify(keys)}, ${ROUNDS});`,
  );
  console.log(JSON.stringify({ peers: PEERS, photoBytes: jpeg.length, engineMs: median(timings.engine), rawMs: median(timings.raw), complete: timings.complete }));
} finally {
  service.stop();
}
