// Clients of the web client's test-only pages in Chromium (run by tsx through the fake shell) against
// the local service on the program's API host, for tests of the real program as the other side:
// `sendFromChromium` sends one text from the engine page (ui/engine-browser/send-one-text.ts) and
// resolves with the sent message's {chatId, messageId} once the service took it; `startChromiumPeer`
// keeps a user of the real chat view (ui/chat-view-browser/chat-peer.ts) open and takes its steps.
import { spawn } from "node:child_process";
import { dirname, join } from "node:path";
import { eachLine, program, within } from "./harness.mjs";

function startClient(script, tokens, nodeOptions = "") {
  const sourceDir = process.env.VELMOR_SOURCE_DIR;
  const apiHost = process.env.VELMOR_TEST_API_HOST;
  if (!sourceDir || !apiHost) throw new Error("run this through ctest");
  const setUp = { apiBase: `https://${apiHost}`, harnessDist: join(dirname(program), "ui-harness"), webHost: apiHost, tokens };
  const child = spawn(join(sourceDir, "service/node_modules/.bin/tsx"), [join(sourceDir, script)], {
    cwd: join(sourceDir, "ui"),
    env: { ...process.env, NODE_EXTRA_CA_CERTS: process.env.VELMOR_DEV_CA_CERT, NODE_OPTIONS: `${process.env.NODE_OPTIONS ?? ""} ${nodeOptions}`.trim() },
    stdio: ["pipe", "pipe", "pipe"],
  });
  return { child, setUp };
}

export function sendFromChromium({ tokens, to, text }) {
  const { child: sender, setUp } = startClient("ui/engine-browser/send-one-text.ts", tokens);
  let output = "";
  sender.stdout.on("data", (chunk) => (output += chunk));
  sender.stderr.on("data", (chunk) => (output += chunk));
  sender.stdin.end(JSON.stringify({ ...setUp, to, text }));
  return new Promise((resolve, reject) =>
    sender.on("exit", (code) => (code === 0 ? resolve(JSON.parse(output.trim().split("\n").at(-1))) : reject(new Error(`the sender failed:\n${output}`)))),
  );
}

// Signs the user in on the chat view page; `step({do, ...})` resolves with the step's value or rejects
// with its error, `close()` ends the client, `output()` is what it printed besides its answers. On
// `page: "attachments"` its chat view also shows and sends files and photos.
export async function startChromiumPeer({ tokens, page = "chat-view" }) {
  // The fake shell's WebSocket bridge uses Node's WebSocket client.
  const { child, setUp } = startClient("ui/chat-view-browser/chat-peer.ts", tokens, "--experimental-websocket");
  let output = "";
  const waiting = [];
  let ended = null;
  eachLine(child.stdout, (line) => {
    if (line.startsWith('{"ok":')) waiting.shift()?.(JSON.parse(line));
    else output += `${line}\n`;
  });
  child.stderr.on("data", (chunk) => (output += chunk));
  child.on("exit", (code, signal) => {
    ended = new Error(`the chat peer ended (${signal ?? code}):\n${output}`);
    for (const answer of waiting.splice(0)) answer({ ok: false, error: ended.message });
  });
  const answered = () =>
    new Promise((resolve, reject) => {
      if (ended) return reject(ended);
      waiting.push((answer) => (answer.ok ? resolve(answer.value) : reject(new Error(`${answer.error}\n${output.slice(-2000)}`))));
    });
  const first = answered();
  child.stdin.write(`${JSON.stringify({ ...setUp, page })}\n`);
  await first;
  return {
    step(step) {
      const answer = answered();
      child.stdin.write(`${JSON.stringify(step)}\n`);
      return answer;
    },
    close: () =>
      new Promise((resolve) => {
        if (ended) return resolve();
        const timer = setTimeout(() => child.kill("SIGKILL"), 15000);
        child.once("exit", () => resolve(clearTimeout(timer)));
        child.stdin.end();
      }),
    output: () => output,
  };
}

// A new account `username`, made a contact of the program's user: the one whose socket, serving a device,
// is the first on the service. Resolves with {user, session, socket, connections()}, `socket` the program's
// as it stood then.
export async function newContactOfProgram(service, username) {
  const connections = () => service.control("GET", "/test/realtime/connections");
  const socket = await within(30000, "the program's socket", async () => (await connections()).find((connection) => connection.deviceIds.length > 0));
  const { user, session } = await service.control("POST", "/test/accounts", { username });
  await service.control("POST", "/test/contacts", { userId: user.id, otherId: socket.userId });
  return { user, session, socket, connections };
}

// A new contact of the program's user signed in as a Chromium peer: resolves with {peer, peerId,
// programUserId, connections()}.
export async function startContactPeer(service, { username, page }) {
  const { user, session, socket, connections } = await newContactOfProgram(service, username);
  const peer = await startChromiumPeer({ tokens: { userId: user.id, ...session }, page });
  return { peer, peerId: user.id, programUserId: socket.userId, connections };
}
