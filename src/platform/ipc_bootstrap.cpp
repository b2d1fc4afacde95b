#include "platform/ipc_bootstrap.h"

#include <nlohmann/json.hpp>

namespace velmor::platform {

namespace {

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
  // Bytes never cross the message channel, which carries only JSON-like values: a body goes to the
  // byte path under the token the shell gave for it, and the call is answered in the response; a
  // binary result is fetched from the byte path under its token.
  const bytesPath = new URL("/.ipc-bytes/", location.href).href;
  const send = window.fetch.bind(window);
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
      message.b = bytes === null ? false : bytes.byteLength;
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
      const { body: token, done } = answer.value;
      const data = token === null ? new ArrayBuffer(0) : await viaBytePath(token, { method: "GET" }, readBytes);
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

void replace(std::string& text, std::string_view what, const std::string& with) {
    text.replace(text.find(what), what.size(), with);
}

} // namespace

std::string ipc_bootstrap_script(std::string_view invoke_key, std::string_view os_name) {
    std::string script(kScript);
    replace(script, "__KEY__", nlohmann::json(std::string(invoke_key)).dump());
    replace(script, "__OS__", nlohmann::json(std::string(os_name)).dump());
    return script;
}

} // namespace velmor::platform
