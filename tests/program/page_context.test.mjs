// The real program in a real window: the embedded page runs under the page security policy, in a
// secure context, reaches the shell only with the invoke key, and its site storage survives a restart.
import { check, finish, probe, runProgram } from "./harness.mjs";

const nonce = `n${Date.now()}${Math.random().toString(16).slice(2)}`;

function openDatabase() {
    return `new Promise((resolve, reject) => {
      const open = indexedDB.open("velmor-program-test", 1);
      open.onupgradeneeded = () => open.result.createObjectStore("kv");
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => reject(open.error);
    })`;
}

const firstRun = probe(`
  const out = { origin: location.origin, secure: window.isSecureContext };

  // The page's own hashed inline scripts ran (the pre-start script writes data-accent) ...
  out.hashedInlineRan = document.documentElement.hasAttribute("data-accent");
  // ... an inline script without a hash does not.
  window.__unhashedRan = false;
  const violation = new Promise((resolve) =>
    document.addEventListener("securitypolicyviolation", (e) => resolve(e.effectiveDirective), { once: true }));
  const script = document.createElement("script");
  script.textContent = "window.__unhashedRan = true;";
  document.head.appendChild(script);
  out.violatedDirective = await Promise.race([violation, new Promise((r) => setTimeout(() => r(null), 2000))]);
  out.unhashedRan = window.__unhashedRan;

  // Web Crypto with X25519.
  const alice = await crypto.subtle.generateKey({ name: "X25519" }, true, ["deriveBits"]);
  const bob = await crypto.subtle.generateKey({ name: "X25519" }, true, ["deriveBits"]);
  const ab = new Uint8Array(await crypto.subtle.deriveBits({ name: "X25519", public: bob.publicKey }, alice.privateKey, 256));
  const ba = new Uint8Array(await crypto.subtle.deriveBits({ name: "X25519", public: alice.publicKey }, bob.privateKey, 256));
  out.x25519Agrees = ab.length === 32 && ab.every((v, i) => v === ba[i]);

  // The shell, with and without the key.
  out.version = await window.__SHELL__.invoke("plugin:app|version");
  const handler = window.webkit.messageHandlers.ipc;
  out.noKey = await handler.postMessage({ c: "plugin:app|version", a: "{}" });
  out.wrongKey = await handler.postMessage({ k: "00000000000000000000", c: "plugin:app|version", a: "{}" });
  out.shellKeys = Object.getOwnPropertyNames(window.__SHELL__).sort();
  // A page script that sets up setters on Object.prototype and replaces postMessage never sees a
  // message of the bridge, which carries the key (20 characters; the page's own code goes on
  // setting such names on its objects meanwhile, which is not what is looked for).
  {
    const seen = [];
    const names = ["k", "c", "a", "b"];
    const carriesKey = (object) => typeof object?.k === "string" && object.k.length === 20;
    for (const name of names) {
      Object.defineProperty(Object.prototype, name, {
        configurable: true,
        set(value) {
          Object.defineProperty(this, name, { value, writable: true, enumerable: true, configurable: true });
          if (carriesKey(this)) seen.push(name);
        },
      });
    }
    handler.postMessage = function (message) {
      if (carriesKey(message)) seen.push("postMessage");
      return Object.getPrototypeOf(handler).postMessage.call(this, message);
    };
    const replaced = Object.prototype.hasOwnProperty.call(handler, "postMessage");
    let version;
    try {
      version = await window.__SHELL__.invoke("plugin:app|version", {}, new Uint8Array([1, 2, 3]));
    } catch (error) {
      version = { error };
    }
    delete handler.postMessage;
    for (const name of names) delete Object.prototype[name];
    out.captured = { version, seen, replaced };
  }
  out.windowQueries = {
    visible: await window.__SHELL__.invoke("plugin:window|is_visible", { label: "main" }),
    title: await window.__SHELL__.invoke("plugin:window|title", {}),
    size: await window.__SHELL__.invoke("plugin:window|inner_size", { label: "main" }),
    windows: await window.__SHELL__.invoke("plugin:window|get_all_windows", {}),
  };
  try { await window.__SHELL__.invoke("plugin:window|set_title", { label: "main", value: "x" }); }
  catch (error) { out.setTitle = error; }
  try { await window.__SHELL__.invoke("plugin:resources|close", { rid: 4000000 }); }
  catch (error) { out.closeUnknown = error; }
  try { await window.__SHELL__.invoke("plugin:dialog|message", { message: "hi" }); }
  catch (error) { out.dialog = error; }

  // Events: a page listener receives the page's own emit through the shell's delivery.
  out.delivered = await Promise.race([
    new Promise((resolve) => {
      const handler = window.__SHELL__.transformCallback(resolve, true);
      window.__SHELL__.invoke("plugin:event|listen", { event: "velmor-test", target: { kind: "Any" }, handler })
        .then((id) => { out.eventId = id; return window.__SHELL__.invoke("plugin:event|emit", { event: "velmor-test", payload: { text: "é ✓" } }); });
    }),
    new Promise((resolve) => setTimeout(() => resolve(null), 3000)),
  ]);

  // The asset scheme: the lookup chain, content types, the policy header on pages only.
  const served = async (path) => {
    const response = await fetch(path);
    return { status: response.status, type: response.headers.get("content-type"),
             policy: response.headers.get("content-security-policy"), text: await response.text() };
  };
  const index = await served("/index.html");
  out.scheme = {
    index: index.status === 200 && /script-src [^;]*'sha256-/.test(index.policy ?? ""),
    unknownIsIndex: (await served("/no/such/page")).text === index.text,
    types: [index.type, (await served("/manifest.webmanifest")).type],
    chatsByDirectory: (await served("/chats")).text === (await served("/chats/index.html")).text,
    manifestWithoutPolicy: (await served("/manifest.webmanifest")).policy === null,
  };

  // Site storage for the second run.
  localStorage.setItem("velmor-program-test", "${nonce}");
  const db = await ${openDatabase()};
  await new Promise((resolve, reject) => {
    const tx = db.transaction("kv", "readwrite");
    tx.objectStore("kv").put("${nonce}", "nonce");
    tx.oncomplete = resolve;
    tx.onerror = () => reject(tx.error);
  });
  db.close();
  // localStorage is written back by the storage process shortly after a change.
  await new Promise((r) => setTimeout(r, 1500));
  return out;
`);

const secondRun = probe(`
  const db = await ${openDatabase()};
  const stored = await new Promise((resolve, reject) => {
    const get = db.transaction("kv").objectStore("kv").get("nonce");
    get.onsuccess = () => resolve(get.result);
    get.onerror = () => reject(get.error);
  });
  db.close();
  return { localStorage: localStorage.getItem("velmor-program-test"), indexedDB: stored };
`);

const isStartPage = (report) => new URL(report.url).pathname === "/index.html";

const first = await runProgram({ probeScript: firstRun, until: isStartPage });
check(first.report.error === undefined, "the probe ran", first.report.error);
const v = first.report.value ?? {};
check(first.report.url === "velmor://app.invalid/index.html", "the main window loads the embedded start page", first.report.url);
check(v.origin === "velmor://app.invalid" && v.secure === true, "the page is a secure context on the asset origin", v);
check(v.hashedInlineRan === true, "hashed inline scripts run", v);
check(v.unhashedRan === false && v.violatedDirective === "script-src-elem", "an unhashed inline script is refused", v);
check(v.x25519Agrees === true, "X25519 key agreement works", v);
check(v.version === "0.1.13", "plugin:app|version answers with the key", v.version);
check(v.noKey?.ok === false && v.noKey?.error === "IPC request refused", "a request without the key is refused", v.noKey);
check(v.wrongKey?.ok === false && v.wrongKey?.error === "IPC request refused", "a request with a wrong key is refused", v.wrongKey);
check(JSON.stringify(v.shellKeys) === JSON.stringify(["_deliver", "invoke", "os", "transformCallback", "unregisterCallback"]),
    "the bridge object does not expose the key", v.shellKeys);
check(v.captured?.replaced === true && v.captured?.version === "0.1.13" && v.captured?.seen?.length === 0,
    "prototype setters and a replaced postMessage never see a message", v.captured);
check(JSON.stringify(v.delivered) === JSON.stringify({ event: "velmor-test", id: v.eventId, payload: { text: "é ✓" } }),
    "an event reaches the page listener with its payload intact", v.delivered);
check(v.scheme?.index, "pages are served as HTML with the policy and their script hashes", v.scheme);
check(v.scheme?.unknownIsIndex && v.scheme?.chatsByDirectory, "request paths follow the lookup chain", v.scheme);
check(JSON.stringify(v.scheme?.types) === '["text/html","application/manifest+json"]', "files carry the type of their kind", v.scheme);
check(v.scheme?.manifestWithoutPolicy, "files that are not pages carry no policy header", v.scheme);
check(v.windowQueries?.visible === true && v.windowQueries?.title === "Velmor" &&
    v.windowQueries?.size?.width === 1180 && v.windowQueries?.size?.height === 760 &&
    JSON.stringify(v.windowQueries?.windows) === '["main"]', "the granted window queries answer", v.windowQueries);
check(v.setTitle === "Command plugin:window|set_title not allowed by ACL", "window changes are not granted", v.setTitle);
check(v.closeUnknown === "resource id 4000000 is invalid", "closing an unknown resource fails", v.closeUnknown);
check(v.dialog === "Command plugin:dialog|message not allowed by ACL", "dialog commands are not granted", v.dialog);

const second = await runProgram({ probeScript: secondRun, until: isStartPage });
check(second.report.value.localStorage === nonce, "localStorage survives a restart", second.report.value);
check(second.report.value.indexedDB === nonce, "IndexedDB survives a restart", second.report.value);

// WebKit keeps the host of a custom scheme's URL as written: "app%2einvalid" is another origin, and
// the shell serves it nothing (the router's sender check is the same comparison).
const foreignHost = "velmor://app%2einvalid/index.html";
const foreign = await runProgram({
    probeScript: probe(`
      if (location.origin === "velmor://app.invalid") {
        setTimeout(() => { location.href = ${JSON.stringify(foreignHost)}; }, 0);
        return null;
      }
      return { origin: new URL(${JSON.stringify(foreignHost)}).origin, title: document.title,
               text: document.body ? document.body.innerText : null, shell: typeof window.__SHELL__ };
    `),
    until: (report) => report.url === foreignHost,
});
const f = foreign.report.value ?? {};
check(f.origin === "velmor://app%2einvalid", "a percent-encoded host is another origin to WebKit", f);
check(f.title === "" && f.text === "not an address of the application" && f.shell === "undefined",
    "the shell serves the percent-encoded host nothing", f);
finish();
