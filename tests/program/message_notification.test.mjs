// A message raises a desktop notification in the real program: the program runs hidden in its own
// session (real keychain) beside a notification service that renders body markup; its account
// previews messages in full. A client of the engine page in Chromium sends a text with markup; the
// program's socket gets "inbox", and the notification shows "@" and the sender's user name with the
// body escaped. Neither the program nor the service prints the text, a token or the recovery key.
import { spawn } from "node:child_process";
import { newContactOfProgram, sendFromChromium } from "./engine_sender.mjs";
import { startLocalService, useBuildTreeService } from "./local_service.mjs";
import { check, eachLine, finish, program, startProgram, within } from "./harness.mjs";
import { probeHelpers } from "./probe_helpers.mjs";
import { followProbe } from "./probe_steps.mjs";

const notificationServer = process.env.VELMOR_FAKE_NOTIFICATION_SERVER;
if (!notificationServer) throw new Error("run this through ctest");
const apiBase = useBuildTreeService(program);

const TEXT = "<b>hi</b> & <i>x</i>";
const ESCAPED = "&lt;b&gt;hi&lt;/b&gt; &amp; &lt;i&gt;x&lt;/i&gt;";
const RECEIVER = { email: "bob@example.test", username: "bob" };
const SENDER = "ann";

// The receiver's program: signs up, names itself, previews messages in full, then waits on its chats.
const probeScript = `${probeHelpers({ apiBase, email: RECEIVER.email })}
  if (onStart && stage() === null) {
    await signInByCode();
    type(await field("Username"), ${JSON.stringify(RECEIVER.username)});
    (await button("Continue")).click();
    const key = (await until(() => document.querySelector(".tw-recovery-key"), "the recovery key")).textContent;
    stage("signed-up");
    (await button("Continue")).click();
    return { stage: "signed-up", key };
  }
  if (onChats && stage() === "signed-up") {
    await until(() => document.querySelector(".tw-name-form"), "the name form");
    type(await field("First name"), "Bob");
    (await button("Continue")).click();
    await until(() => document.querySelector(".tw-shell"), "the chats");
    // The account's notification preview, read by the chats page as it starts.
    const { accessToken } = await control("POST", "/test/sessions/access-token", { username: ${JSON.stringify(RECEIVER.username)} });
    const privacy = await control("GET", "/v1/privacy", undefined, accessToken);
    await control("PUT", "/v1/privacy", { ...privacy, notificationPreview: "full" }, accessToken);
    stage("previewing");
    setTimeout(() => location.reload(), 300);
    return { stage: "named" };
  }
  if (onChats && stage() === "previewing") {
    await until(() => document.querySelector(".tw-shell"), "the chats");
    return { stage: "ready", hidden: document.hidden };
  }
  return { stage: "elsewhere", path: location.pathname, stored: stage() };
`;

function startNotificationServer() {
  const child = spawn(notificationServer, [], { stdio: ["pipe", "pipe", "pipe"] });
  const server = { child, shown: [], output: "" };
  eachLine(child.stdout, (line) => {
    if (line === "ready") server.ready = true;
    else server.shown.push(JSON.parse(line));
  });
  child.stderr.on("data", (chunk) => (server.output += chunk));
  return server;
}

const service = await startLocalService();
const notifications = startNotificationServer();
const reports = [];
let receiver;
const { reported, stop } = followProbe({ service, reports, context: () => receiver.output.slice(-3000) });
try {
  await service.control("POST", "/test/pow", { difficulty: 8 });
  await within(10000, "the notification service", async () => notifications.ready);

  receiver = startProgram({ probeScript, args: ["--hidden"], onReport: (report) => reports.push(report) });
  const { key: recoveryKey } = await reported("signed-up");
  const ready = await reported("ready");
  check(ready.hidden === true, "the receiver's page runs in the hidden window", ready);

  const bo = await service.control("POST", "/test/sessions/access-token", { username: RECEIVER.username });
  // The receiver's socket, serving its device, once the chats page opened it: the only one so far.
  const { user: ann, session: annSession, socket, connections } = await newContactOfProgram(service, SENDER);

  await sendFromChromium({ tokens: { userId: ann.id, ...annSession }, to: RECEIVER.username, text: TEXT });
  const shown = await within(20000, "the notification", async () => notifications.shown[0]);
  check(shown.app === "Velmor" && shown.title === `@${SENDER}`, 'the notification names the sender as "@" and the user name', shown);
  check(shown.body === ESCAPED, "its body is the text with the markup escaped", shown);
  const after = (await connections()).find((connection) => connection.sessionId === socket.sessionId);
  check((after?.sent?.inbox ?? 0) > (socket.sent?.inbox ?? 0), 'the receiver\'s socket was sent "inbox"', { before: socket, after });

  const secrets = { text: TEXT, escaped: ESCAPED, textPart: "hi</b>", recoveryKey, senderAccess: annSession.accessToken, senderRefresh: annSession.refreshToken, receiverAccess: bo.accessToken };
  // The probe's own reports (the recovery key among them) are the test's, not the program's.
  const programOutput = receiver.output.split("\n").filter((line) => !line.includes("VELMOR-PROBE ")).join("\n");
  for (const [who, output] of [["the program", programOutput], ["the service", service.output()]]) {
    const leaked = Object.entries(secrets).filter(([, secret]) => secret && output.includes(secret)).map(([name]) => name);
    check(leaked.length === 0, `${who} prints no message text, token or key`, leaked);
  }
} finally {
  await stop();
  receiver?.child.kill("SIGTERM");
  notifications.child.stdin.end();
  notifications.child.kill("SIGTERM");
  service.stop();
}
finish();
