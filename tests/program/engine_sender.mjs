// A text sent from a client of the engine page in Chromium (ui/engine-browser/send-one-text.ts, run by
// tsx) to a user, against the local service on the program's API host: for tests of the real program
// as the receiving side. Resolves with the sent message's {chatId, messageId} once the service took it.
import { spawn } from "node:child_process";
import { dirname, join } from "node:path";
import { program } from "./harness.mjs";

export function sendFromChromium({ tokens, to, text }) {
  const sourceDir = process.env.VELMOR_SOURCE_DIR;
  const apiHost = process.env.VELMOR_TEST_API_HOST;
  if (!sourceDir || !apiHost) throw new Error("run this through ctest");
  const task = { apiBase: `https://${apiHost}`, harnessDist: join(dirname(program), "ui-harness"), webHost: apiHost, tokens, to, text };
  const sender = spawn(join(sourceDir, "service/node_modules/.bin/tsx"), [join(sourceDir, "ui/engine-browser/send-one-text.ts")], {
    cwd: join(sourceDir, "ui"),
    env: { ...process.env, NODE_EXTRA_CA_CERTS: process.env.VELMOR_DEV_CA_CERT },
    stdio: ["pipe", "pipe", "pipe"],
  });
  let output = "";
  sender.stdout.on("data", (chunk) => (output += chunk));
  sender.stderr.on("data", (chunk) => (output += chunk));
  sender.stdin.end(JSON.stringify(task));
  return new Promise((resolve, reject) =>
    sender.on("exit", (code) => (code === 0 ? resolve(JSON.parse(output.trim().split("\n").at(-1))) : reject(new Error(`the sender failed:\n${output}`)))),
  );
}
