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
  // Bytes cross the message channel as Base64 text: it carries only JSON-like values.
  function toBase64(bytes) {
    if (typeof bytes.toBase64 === "function") return bytes.toBase64();
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }
  function fromBase64(text) {
    if (typeof Uint8Array.fromBase64 === "function") return Uint8Array.fromBase64(text).buffer;
    const raw = atob(text);
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
    return bytes.buffer;
  }
  async function invoke(cmd, args = {}, body) {
    const message = { __proto__: null, k: key, c: String(cmd), a: JSON.stringify(args ?? {}) };
    if (body !== undefined && body !== null) {
      const bytes = ArrayBuffer.isView(body)
        ? new Uint8Array(body.buffer, body.byteOffset, body.byteLength)
        : new Uint8Array(body);
      message.b = toBase64(bytes);
    }
    let answer;
    try {
      answer = await post(message);
    } catch (error) {
      throw String(error && error.message !== undefined ? error.message : error);
    }
    if (answer && answer.ok === true && answer.binary === true) {
      return { data: fromBase64(answer.value.data), done: answer.value.done };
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
