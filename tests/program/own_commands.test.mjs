// The own commands in the real program: keychain entries kept across restarts, argument errors
// with their texts, and the bridges' scope checked before any traffic.
import { check, finish, probe, runProgram } from "./harness.mjs";

const token = "refresh-" + "\u00e9".repeat(200); // 408 bytes of text

const attempt = (call) => `(async () => { try { return { value: await ${call} }; } catch (error) { return { error }; } })()`;

const firstRun = probe(`
  const shell = window.__SHELL__;
  const out = {};
  out.before = await ${attempt(`shell.invoke("token_get")`)};
  out.set = await ${attempt(`shell.invoke("token_set", { token: ${JSON.stringify(token)} })`)};
  out.after = await ${attempt(`shell.invoke("token_get")`)};
  out.empty = await ${attempt(`shell.invoke("token_set", { token: "" })`)};
  out.nulToken = await ${attempt(`shell.invoke("token_set", { token: "abc\\u0000def" })`)};
  out.afterNul = await ${attempt(`shell.invoke("token_get")`)};
  out.nulCommand = await ${attempt(`shell.invoke("token_get\\u0000x")`)};
  // The page's JSON.stringify is the page's: any script can send any argument text.
  const sendingText = async (text, call) => {
    const stringify = JSON.stringify;
    JSON.stringify = () => text;
    try { return await call(); } finally { JSON.stringify = stringify; }
  };
  const deep = (member, levels) => '{"event":"velmor-deep","' + member + '":' + "[".repeat(levels) + "]".repeat(levels) + "}";
  out.nulArgs = await sendingText("{}\\u0000garbage", () => ${attempt(`shell.invoke("plugin:app|version")`)});
  out.deepEmit = await sendingText(deep("payload", 100000), () => ${attempt(`shell.invoke("plugin:event|emit")`)});
  out.deepFetch = await sendingText(deep("clientConfig", 100000), () => ${attempt(`shell.invoke("plugin:http|fetch")`)});
  out.afterDeep = await ${attempt(`shell.invoke("plugin:app|version")`)};
  out.badBody = await ${attempt(`shell.invoke("plugin:app|version", {}, "not bytes")`)};
  out.bytesBody = await ${attempt(`shell.invoke("plugin:app|version", {}, new Uint8Array([1, 2, 3]).subarray(1))`)};
  out.largeBody = await ${attempt(`shell.invoke("plugin:app|version", {}, new Uint8Array(64 * 1024 + 1).subarray(1))`)};
  out.unknownBytes = await fetch("/.ipc-bytes/" + "0".repeat(32)).then((response) => response.status, () => "failed");
  out.vaultKey = await ${attempt(`shell.invoke("vault_key")`)};
  out.badge = await ${attempt(`shell.invoke("set_badge", { count: 12000 })`)};
  out.negativeBadge = await ${attempt(`shell.invoke("set_badge", { count: -1 })`)};
  out.noTitle = await ${attempt(`shell.invoke("notify", {})`)};
  out.unknown = await ${attempt(`shell.invoke("token_gets")`)};
  out.status = await ${attempt(`shell.invoke("update_status")`)};
  out.install = await ${attempt(`shell.invoke("update_install")`)};
  out.fetch = await ${attempt(`shell.invoke("plugin:http|fetch", { clientConfig: { method: "GET", url: "https://elsewhere.invalid/v1/x", headers: [], data: null } })`)};
  out.socket = await ${attempt(`shell.invoke("plugin:websocket|connect", { url: "wss://user:pw@${"localhost"}:8443/v1/realtime", onMessage: 1 })`)};
  return out;
`);

const secondRun = probe(`
  const shell = window.__SHELL__;
  return { token: await shell.invoke("token_get"), vaultKey: await shell.invoke("vault_key") };
`);

const isStartPage = (report) => new URL(report.url).pathname === "/index.html";

const first = await runProgram({ probeScript: firstRun, args: ["--hidden"], until: isStartPage });
check(first.report.error === undefined, "the probe ran", first.report.error);
const v = first.report.value ?? {};
check(v.before?.value === null, "no refresh token on a fresh keychain", v.before);
check(v.set?.value === null && v.after?.value === token, "token_set stores what token_get reads", v.after);
check(v.empty?.error === "bad token", "an empty token is a bad token", v.empty);
check(v.nulToken?.error === "bad token" && v.afterNul?.value === token,
    "a token with a NUL is a bad token and changes nothing", [v.nulToken, v.afterNul]);
check(v.nulCommand?.error === "IPC request refused", "a command name with a NUL is refused, not cut short", v.nulCommand);
const argumentError = (command, arg, text) => `invalid args \`${arg}\` for command \`${command}\`: ${text}`;
const tooDeep = "nested deeper than 64 levels";
for (const [what, answer, expected] of [
    ["an argument text with a NUL is not cut short", v.nulArgs,
        argumentError("plugin:app|version", "args", "the arguments are not the JSON text of an object")],
    ["an event nested 100000 deep is an argument error", v.deepEmit, argumentError("plugin:event|emit", "payload", tooDeep)],
    ["a fetch nested 100000 deep is an argument error", v.deepFetch, argumentError("plugin:http|fetch", "clientConfig", tooDeep)],
    ["a body that is not bytes is an argument error", v.badBody, argumentError("plugin:app|version", "b", "the body is not bytes")],
]) {
    check(answer?.error === expected, what, answer);
}
check(v.afterDeep?.value === "0.1.13", "the next call after deep arguments is answered", v.afterDeep);
check(v.bytesBody?.value === "0.1.13", "a call with a 2-byte body is answered", v.bytesBody);
check(v.largeBody?.value === "0.1.13", "a call with a 64 KiB body, over the inline bound, is answered", v.largeBody);
check(v.unknownBytes === "failed", "the byte path serves no token the shell did not issue", v.unknownBytes);
const key = v.vaultKey?.value;
check(typeof key === "string" && key.length === 44 && key.endsWith("="), "vault_key is 44 characters of padded Base64", v.vaultKey);
check(v.badge?.value === null, "set_badge answers null", v.badge);
check(
    v.negativeBadge?.error === "invalid args `count` for command `set_badge`: invalid value: integer `-1`, expected u32",
    "a negative badge count is an argument error",
    v.negativeBadge,
);
check(
    v.noTitle?.error === "invalid args `title` for command `notify`: command notify missing required key title",
    "notify without a title is an argument error",
    v.noTitle,
);
check(v.unknown?.error === "Command token_gets not found", "an unknown bare name is not found", v.unknown);
check(v.status?.value === null, "no update status before any check", v.status);
check(v.install?.error === "no update is ready", "nothing to install", v.install);
check(
    v.fetch?.error === "url not allowed on the configured scope: https://elsewhere.invalid/v1/x",
    "a fetch to another host is refused by the scope",
    v.fetch,
);
check(
    v.socket?.error === "url not allowed on the configured scope: wss://user:pw@localhost:8443/v1/realtime",
    "a socket URL with credentials is refused",
    v.socket,
);

const second = await runProgram({ probeScript: secondRun, args: ["--hidden"], until: isStartPage });
check(second.report.error === undefined, "the second probe ran", second.report.error);
check(second.report.value?.token === token, "the refresh token is read back after a restart", second.report.value);
check(second.report.value?.vaultKey === key, "the vault key is the same after a restart", second.report.value);
finish();
