// What the probes of the real-program tests share, as script text to put before a probe's body:
// waiting for the page, typing as a user does, the service's API and test controls through the
// shell's own HTTP bridge (the page policy admits no other way out), the probe's stage kept in
// localStorage across loads, and signing in by the newest mailed code.
export function probeHelpers({ apiBase, email }) {
    return `
  const API = ${JSON.stringify(apiBase)};
  const EMAIL = ${JSON.stringify(email)};
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const until = async (find, what, ms = 90000) => {
    const deadline = Date.now() + ms;
    for (;;) {
      const found = find();
      if (found) return found;
      if (Date.now() > deadline) throw new Error("timed out waiting for " + what + " on " + location.pathname + ": " + document.body.innerText.slice(0, 400));
      await sleep(100);
    }
  };
  const byText = (selector, text) => [...document.querySelectorAll(selector)].find((node) => node.textContent.trim() === text);
  const button = (text) => until(() => { const found = byText("button", text); return found && !found.disabled && found; }, "button " + text);
  const type = (input, value) => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  };
  const field = (label) => until(() => document.querySelector('input[aria-label="' + label + '"]') ||
    [...document.querySelectorAll("label")].filter((l) => l.textContent.trim() === label).map((l) => document.getElementById(l.htmlFor))[0], "field " + label);
  const bytesOf = (data) => data instanceof ArrayBuffer ? new Uint8Array(data) : ArrayBuffer.isView(data) ? new Uint8Array(data.buffer, data.byteOffset, data.byteLength) : Uint8Array.from(data);
  // One request to the service; a body is sent as JSON, a token as the Bearer header.
  const control = async (method, path, body, token) => {
    const headers = [];
    if (body !== undefined) headers.push(["Content-Type", "application/json"]);
    if (token) headers.push(["Authorization", "Bearer " + token]);
    const bytes = body === undefined ? undefined : new TextEncoder().encode(JSON.stringify(body));
    const rid = await window.__SHELL__.invoke("plugin:http|fetch", { clientConfig: { method, url: API + path, headers, data: null } }, bytes);
    const head = await window.__SHELL__.invoke("plugin:http|fetch_send", { rid });
    let text = "";
    for (;;) {
      const chunk = await window.__SHELL__.invoke("plugin:http|fetch_read_body", { rid: head.rid });
      text += new TextDecoder().decode(bytesOf(chunk.data));
      if (chunk.done) break;
    }
    return text ? JSON.parse(text) : undefined;
  };
  const stage = (next) => (next === undefined ? localStorage.getItem("probe-stage") : localStorage.setItem("probe-stage", next));
  const onStart = location.pathname === "/" || location.pathname === "/index.html";
  const onChats = location.pathname.startsWith("/chats");
  // From the start page to the code step and past it with the newest mailed code.
  const signInByCode = async () => {
    (await button("Log in with email")).click();
    type(await field("Email"), EMAIL);
    const mailed = (await control("GET", "/test/mail?to=" + encodeURIComponent(EMAIL))).length;
    (await button("Continue")).click();
    await until(() => byText("h1", "Enter the 6-digit code"), "the code step");
    let codes = [];
    for (let tries = 0; codes.length <= mailed && tries < 100; tries += 1) {
      codes = await control("GET", "/test/mail?to=" + encodeURIComponent(EMAIL));
      if (codes.length <= mailed) await sleep(100);
    }
    type(document.querySelector(".tw-code-input"), codes.at(-1).code);
  };
  // A new account from the start page: the code, the user name and past the recovery key to the
  // chats, with the stage "signed-up" kept for the chats page's load.
  const signUpByCode = async (username) => {
    await signInByCode();
    type(await field("Username"), username);
    (await button("Continue")).click();
    await until(() => document.querySelector(".tw-recovery-key"), "the recovery key");
    stage("signed-up");
    (await button("Continue")).click();
  };
  // The chats page's first-run name form, then the app shell.
  const nameYourself = async (firstName) => {
    await until(() => document.querySelector(".tw-name-form"), "the name form");
    type(await field("First name"), firstName);
    (await button("Continue")).click();
    await until(() => document.querySelector(".tw-shell"), "the chats");
  };
`;
}
