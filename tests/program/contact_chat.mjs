// The real program's user B beside A, a contact of B's and a user of the real chat view in Chromium, for
// tests of a chat in the program: B signs up and names itself through its own pages and reloads its chats
// page in English and the dark palette; A then opens its chat with B and sends the first text. The probe's
// side is `contactChatProbe`, the test's `runContactChat`.
import { startContactPeer } from "./engine_sender.mjs";
import { startLocalService, useBuildTreeService } from "./local_service.mjs";
import { finish, program, startProgram } from "./harness.mjs";
import { probeHelpers } from "./probe_helpers.mjs";
import { followProbe, probeMarks } from "./probe_steps.mjs";

const apiBase = useBuildTreeService(program);

export const B = { email: "bea@example.test", username: "bea", name: "Bea" };
export const A = "ann";

// B's probe: once named it goes on at stage `next` with `steps` (probe lines for the chats page). They may
// use `row()`, B's chat row with A, and `openChat()`, which opens that chat and resolves with its composer.
export const contactChatProbe = ({ next, steps }) => `${probeHelpers({ apiBase, email: B.email })}${probeMarks}
  const row = () => [...document.querySelectorAll(".tw-chat-row")].find((found) => found.textContent.includes("@${A}"));
  const openChat = async () => {
    (await until(row, "the chat with @${A}", 120000)).click();
    return until(() => document.querySelector("textarea.tw-composer-input"), "the composer");
  };
  if (onStart && stage() === null) {
    await signUpByCode(${JSON.stringify(B.username)});
    return { stage: "signed-up" };
  }
  if (onChats && stage() === "signed-up") {
    await nameYourself(${JSON.stringify(B.name)});
    stage(${JSON.stringify(next)});
    localStorage.setItem("tw-appearance", JSON.stringify({ lang: "en", theme: "vault" }));
    setTimeout(() => location.reload(), 1500);
    return { stage: "named" };
  }
${steps}
  return { stage: "elsewhere", path: location.pathname, stored: stage() };
`;

// Runs B's program with `probeScript` until its page marks the step "chats", then starts A on the chat
// peer's `page`, which opens its chat with B and sends `greeting`. `talk` goes on from there with A's
// contact (`peer`, `peerId`, `programUserId`, `connections()`) and the probe's `reports`, `shots`, `step`
// and `reported`; everything is stopped after it and the test ends.
export async function runContactChat({ probeScript, page, greeting }, talk) {
  const service = await startLocalService();
  const reports = [];
  let bea;
  let peer;
  const probing = followProbe({ service, reports, context: () => `${bea.output.slice(-4000)}\n${peer?.output().slice(-2000) ?? ""}` });
  try {
    await service.control("POST", "/test/pow", { difficulty: 8 });
    bea = startProgram({ probeScript, onReport: (report) => reports.push(report) });
    await probing.reported("named");
    await probing.step("chats");

    const contact = await startContactPeer(service, { username: A, page });
    peer = contact.peer;
    await peer.step({ do: "open", username: B.username });
    await peer.step({ do: "send", text: greeting });
    await talk({ ...contact, ...probing, reports });
  } finally {
    await probing.stop();
    await peer?.close();
    bea?.child.kill("SIGTERM");
    service.stop();
  }
  finish();
}
