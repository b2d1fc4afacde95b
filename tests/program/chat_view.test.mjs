// The chat view in the real program, in a window under Xvfb, beside a second client: B signs up in
// the program through its own pages; A is a user of the real chat view in Chromium. A writes, then
// types: B's header and chat row show "typing…"; B sends: its bubble goes sent → delivered (A's view
// closed) → read (A's view open again); A replies quoting part of it: B sees the reply with its quote
// line. All of it in one load of B's chats page, through its realtime socket. The window with the open
// chat is then photographed in English and Arabic, dark and light (program-screenshots/ in the build
// tree). B's page tells the test where it is by requests the service logs.
import { A, contactChatProbe, runContactChat } from "./contact_chat.mjs";
import { check } from "./harness.mjs";

const GREETING = "Hi Bea, are you coming tomorrow?";
const SENT = "Yes! The train leaves at nine from platform four";
const PART = "at nine from platform four";
const REPLY = "Perfect, I will wait by the clock";
const LOOKS = [["en", "vault"], ["en", "daylight"], ["ar", "vault"], ["ar", "daylight"]];

const probeScript = contactChatProbe({
  next: "talking",
  steps: `
  const article = (text) => [...document.querySelectorAll('[role="article"]')].find((found) => found.textContent.includes(text));
  const subtitle = () => document.querySelector(".tw-chat-header-subtitle")?.textContent ?? null;
  const looks = ${JSON.stringify(LOOKS)};
  const nextLook = (at) => {
    localStorage.setItem("probe-look", String(at));
    localStorage.setItem("tw-appearance", JSON.stringify({ lang: looks[at][0], theme: looks[at][1] }));
    setTimeout(() => location.reload(), 300);
  };
  if (onChats && stage() === "talking") {
    await until(() => document.querySelector(".tw-shell"), "the chats");
    await mark("chats");
    const composer = await openChat();
    await until(() => article(${JSON.stringify(GREETING)}), "A's first text");
    await mark("open");

    await until(() => subtitle() === "typing…", "typing in the header", 60000);
    const typing = {
      header: subtitle(),
      row: row().querySelector(".tw-chat-row-preview").textContent,
      dots: document.querySelector('.tw-typing[role="status"]')?.getAttribute("aria-label") ?? null,
    };
    await shot("chat-typing-en-vault");
    await until(() => subtitle() !== "typing…", "the typing to end", 60000);
    typing.after = subtitle();

    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(composer, ${JSON.stringify(SENT)});
    composer.dispatchEvent(new Event("input", { bubbles: true }));
    await sleep(1000);
    composer.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true }));
    // Every state the bubble's mark and the row's mark go through, in order.
    const marks = { bubble: [], row: [] };
    const note = (list, mark) => mark && list.at(-1) !== mark && list.push(mark);
    const watching = setInterval(() => {
      note(marks.bubble, article(${JSON.stringify(SENT)})?.querySelector(".tw-delivery")?.getAttribute("aria-label"));
      note(marks.row, row()?.querySelector(".tw-delivery")?.getAttribute("aria-label"));
    }, 25);
    const markOf = () => article(${JSON.stringify(SENT)})?.querySelector(".tw-delivery")?.classList;
    await until(() => markOf()?.contains("tw-delivery-delivered") || markOf()?.contains("tw-delivery-read"), "the delivered mark", 60000);
    await mark("delivered");
    await until(() => markOf()?.contains("tw-delivery-read"), "the read mark", 60000);
    await mark("read");

    const reply = await until(() => article(${JSON.stringify(REPLY)}), "A's reply", 60000);
    clearInterval(watching);
    const quote = {
      name: reply.querySelector(".tw-chat-quote-name")?.textContent ?? null,
      text: reply.querySelector(".tw-chat-quote-text")?.textContent ?? null,
    };
    stage("looks");
    nextLook(0);
    return { stage: "talked", typing, marks, quote, composer: composer.value, loadedAt: performance.timeOrigin };
  }
  if (onChats && stage() === "looks") {
    const at = Number(localStorage.getItem("probe-look"));
    await until(() => document.querySelector(".tw-shell"), "the chats");
    await openChat();
    await until(() => article(${JSON.stringify(REPLY)})?.querySelector(".tw-chat-quote"), "the reply");
    await sleep(800);
    await shot("chat-" + looks[at].join("-"));
    const seen = { lang: document.documentElement.lang, dir: document.documentElement.dir, theme: document.documentElement.dataset.theme ?? null };
    seen.unreadLine = document.querySelector(".tw-chat-unread-line") !== null;
    if (at + 1 < looks.length) nextLook(at + 1);
    else stage("done");
    return { stage: "look-" + at, ...seen };
  }
`,
});

await runContactChat({ probeScript, page: "chat-view", greeting: GREETING }, async ({ peer, peerId, programUserId, connections, reports, shots, step, reported }) => {
  await step("open");
  const opened = (await connections()).find((connection) => connection.userId === programUserId);

  // A types for about six seconds, then closes its view: B's receipts then only tell of delivery.
  await peer.step({ do: "type", text: "let me check the timetable", delayMs: 230 });
  await peer.step({ do: "hide" });
  await step("delivered");
  await peer.step({ do: "show" });
  await step("read");
  await peer.step({ do: "await", text: SENT });
  await peer.step({ do: "reply", to: SENT, part: PART, text: REPLY });

  const talked = await reported("talked");
  check(talked.typing.header === "typing…" && talked.typing.row === "typing…", 'A\'s typing shows "typing…" in B\'s header and chat row', talked.typing);
  check(talked.typing.dots === `@${A} is typing`, "with the typing dots under the thread", talked.typing);
  check(talked.typing.after !== "typing…", "and ends once A stops", talked.typing);
  // Each mark only ever moves on, through delivered (A's view closed) to read (A's view open again).
  const ORDER = ["Sending", "Sent", "Delivered", "Read"];
  const movesOn = (marks) => marks.every((mark, at) => ORDER.includes(mark) && (at === 0 || ORDER.indexOf(mark) > ORDER.indexOf(marks[at - 1])));
  const throughDelivered = (marks) => movesOn(marks) && marks.includes("Delivered") && marks.at(-1) === "Read";
  check(throughDelivered(talked.marks.bubble), "B's bubble goes on to delivered while A's view is closed, then read", talked.marks);
  check(throughDelivered(talked.marks.row), "the chat row's mark follows it", talked.marks);
  check(talked.composer === "", "the composer is empty after the send", talked);
  check(talked.quote.name === "You" && talked.quote.text === `“${PART}”`, "A's reply shows the part of B's text it quotes, as B's own", talked.quote);
  check((await peer.step({ do: "mark", text: GREETING })) === "Read", "B's reading reached A: A's first text shows read");
  // Every load of the page reports: the talk took the one load after the name form's.
  const loads = reports.map((report) => report.value?.stage);
  check(loads.indexOf("talked") === loads.indexOf("named") + 1, "all of it on one load of the chats page", loads);

  const after = (await connections()).find((connection) => connection.userId === programUserId);
  const sent = (connection, type) => connection?.sent?.[type] ?? 0;
  check(sent(after, "inbox") - sent(opened, "inbox") >= 3, 'B\'s socket was sent "inbox" for the receipts and the reply', { opened, after });
  check(sent(after, "ephemeral") > sent(opened, "ephemeral"), "and A's sealed typing frames", { opened, after });
  const annSocket = (await connections()).find((connection) => connection.userId === peerId);
  check(sent(annSocket, "ephemeral") > 0, "B's typing reached A's socket too", annSocket);

  const seen = [];
  for (const [at] of LOOKS.entries()) seen.push(await reported(`look-${at}`));
  for (const [at, [lang, theme]] of LOOKS.entries()) {
    check(seen[at].lang === lang && seen[at].dir === (lang === "ar" ? "rtl" : "ltr") && seen[at].theme === theme, `the chat is drawn in ${lang} and ${theme}`, seen[at]);
    check(!seen[at].unreadLine, "with no unread line above what was read on an earlier load", seen[at]);
  }
  const taken = await Promise.all(shots.values());
  const expected = ["chat-typing-en-vault", ...LOOKS.map((look) => `chat-${look.join("-")}`)];
  check(expected.every((name) => shots.has(name)) && taken.every(Boolean), "the window was photographed at each step", [...shots.keys()]);
});
