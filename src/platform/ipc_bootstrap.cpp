/*
 * Builds the JavaScript that lets a page call the shell, by filling three placeholders in a fixed
 * text. Its invoke posts the key, the command and the arguments as JSON text. A small body travels
 * in that message; for a larger one only the byte count goes first, and the bytes follow in a PUT
 * under the token that the answer names. Binary results return inline or through a GET in the same
 * way. In the other direction, _deliver finds a callback by the id that transformCallback gave
 * out.
 */
#include "platform/ipc_bootstrap.h"

#include "platform/ipc_bytes.h"

#include <nlohmann/json.hpp>

namespace velmor::platform {

namespace {

// In a message, `b` is Base64 text for an inline body, a number for the size of a larger one, and
// false for something that is not bytes; an empty body is sent as none. encodeBytes works in
// slices because spreading a large array into one call can exceed the engine's argument limit:
// 10000 bytes take slices of 4096, 4096 and 1808. _deliver removes a one-shot entry before calling
// it, so a callback that throws or triggers another delivery cannot run twice.
constexpr std::string_view kScript = R"js((() => {
  const key = __KEY__;
  const os = __OS__;
  // Taken at document start, before any page script runs: a page that later replaces postMessage
  // or sets up setters on Object.prototype never sees a message, which carries the key.
  const channel = window.webkit.messageHandlers.ipc;
  const post = channel.postMessage.bind(channel);
  const callbacks = new Map();
  function transformCallback(fn, once = false) {
    const ids = new Uint32Array(1);
    do { crypto.getRandomValues(ids); } while (ids[0] === 0 || callbacks.has(ids[0]));
    callbacks.set(ids[0], { fn, once });
    return ids[0];
  }
  function unregisterCallback(id) { callbacks.delete(id); }
  function _deliver(id, payload) {
    const entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    entry.fn(payload);
  }
  // The message channel carries only JSON-like values: a small body rides in it as Base64 text; a
  // larger one goes to the byte path under the token the shell gave for it, and the call is
  // answered in the response. A binary result comes as Base64 or is fetched under its token.
  const inlineBytes = __INLINE_BYTES__;
  const bytesPath = new URL("/.ipc-bytes/", location.href).href;
  const send = window.fetch.bind(window);
  const toBase64 = window.btoa.bind(window);
  const fromBase64 = window.atob.bind(window);
  const { fromCharCode } = String;
  function encodeBytes(bytes) {
    let text = "";
    for (let at = 0; at < bytes.length; at += 4096) text += fromCharCode(...bytes.subarray(at, at + 4096));
    return toBase64(text);
  }
  function decodeBytes(text) {
    const binary = fromBase64(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes.buffer;
  }
  const { arrayBuffer: readBytes, json: readJson } = Response.prototype;
  const isArrayBuffer = (value) => Object.prototype.toString.call(value) === "[object ArrayBuffer]";
  function bodyBytes(body) {
    if (isArrayBuffer(body)) return new Uint8Array(body);
    if (ArrayBuffer.isView(body)) return new Uint8Array(body.buffer, body.byteOffset, body.byteLength);
    return null;
  }
  async function viaBytePath(token, init, read) {
    let response;
    try {
      response = await send(bytesPath + token, { ...init, cache: "no-store" });
    } catch {
      throw "IPC call was dropped";
    }
    if (!response.ok) throw "IPC call was dropped";
    return read.call(response);
  }
  async function invoke(cmd, args = {}, body) {
    const message = { __proto__: null, k: key, c: String(cmd), a: JSON.stringify(args ?? {}) };
    let bytes = null;
    if (body !== undefined && body !== null) {
      bytes = bodyBytes(body);
      // Not bytes: the shell refuses it with the argument error of "b".
      message.b = bytes === null ? false : bytes.byteLength <= inlineBytes ? encodeBytes(bytes) : bytes.byteLength;
      if (bytes !== null && bytes.byteLength === 0) delete message.b;
    }
    let answer;
    try {
      answer = await post(message);
    } catch (error) {
      throw String(error && error.message !== undefined ? error.message : error);
    }
    if (answer && answer.ok === true && typeof answer.body === "string") {
      answer = await viaBytePath(answer.body, { method: "PUT", body: bytes }, readJson);
    }
    if (answer && answer.ok === true && answer.binary === true) {
      const { bytes: text, body: token, done } = answer.value;
      const data = typeof text === "string" ? decodeBytes(text) : await viaBytePath(token, { method: "GET" }, readBytes);
      return { data, done };
    }
    if (answer && answer.ok === true) return answer.value;
    throw answer && typeof answer.error === "string" ? answer.error : "IPC call was dropped";
  }
  Object.defineProperty(window, "__SHELL__", {
    value: Object.freeze({ invoke, transformCallback, unregisterCallback, _deliver, os }),
    writable: false, configurable: false, enumerable: false,
  });
})();
)js";

// Only the first occurrence is replaced, and `what` must be in the text: with no match, find gives
// npos and std::string::replace throws. Each placeholder therefore has to stand exactly once in
// the script.
void replace(std::string& text, std::string_view what, const std::string& with) {
    text.replace(text.find(what), what.size(), with);
}

} // namespace

std::string ipc_bootstrap_script(std::string_view invoke_key, std::string_view os_name) {
    std::string script(kScript);
    // dump writes a quoted, escaped JSON string, which is also a JavaScript literal, so a quote or
    // backslash in the value cannot end it early. The placeholder in the script has no quotes of
    // its own for this reason. Text that is not valid UTF-8 makes dump throw.
    replace(script, "__KEY__", nlohmann::json(std::string(invoke_key)).dump());
    replace(script, "__OS__", nlohmann::json(std::string(os_name)).dump());
    // Inserted as a bare number, 16384. decode_inline_bytes enforces the same constant, so page
    // and shell agree on which bodies may travel inline.
    replace(script, "__INLINE_BYTES__", std::to_string(kInlineIpcBytes));
    return script;
}

} // namespace velmor::platform
