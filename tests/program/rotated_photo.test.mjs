// A photo sent from the real program, in a window under Xvfb, reaching the other side upright: B signs up
// in the program through its own pages and opens its chat with A (a user of the real chat view, inside the
// chat's attachments, in Chromium); B puts a JPEG stored sideways with EXIF orientation 6 (60 × 40, red
// left, blue right) in the composer's file chooser and sends it; A's page shows it as a portrait with red
// on top. The window with the sent photo is photographed in English and Arabic (program-screenshots/ in the build
// tree).
import { readFileSync } from "node:fs";
import { contactChatProbe, runContactChat } from "./contact_chat.mjs";
import { check } from "./harness.mjs";

const GREETING = "Send me the photo of the sign, please";
const SIDEWAYS = readFileSync(new URL("../../ui/test/fixtures/files/rotated.jpg", import.meta.url));

const probeScript = contactChatProbe({
  next: "sending",
  steps: `
  const ownPhoto = () => until(() => { const image = document.querySelector(".tw-photo img"); return image?.complete && image.naturalWidth > 0 && image; }, "the sent photo", 60000);
  if (onChats && stage() === "sending") {
    stage("looks");
    await until(() => document.querySelector(".tw-shell"), "the chats");
    await mark("chats");
    await openChat();
    // The chooser gets the file as a user's pick would give it.
    const chooser = await until(() => document.querySelector('input[type="file"][aria-label="Choose files"]'), "the file chooser");
    const bytes = Uint8Array.from(atob(${JSON.stringify(SIDEWAYS.toString("base64"))}), (c) => c.charCodeAt(0));
    const picked = new DataTransfer();
    picked.items.add(new File([bytes], "sign.jpg", { type: "image/jpeg" }));
    chooser.files = picked.files;
    chooser.dispatchEvent(new Event("change", { bubbles: true }));
    const held = () => document.querySelectorAll('.tw-tray[aria-label="Files to send"] li.tw-tray-item').length;
    await until(() => held() > 0, "the photo in the tray");
    const trayItems = held();
    (await until(() => { const send = document.querySelector('button[aria-label="Send"]'); return send && !send.disabled && send; }, "the send button")).click();
    const own = await ownPhoto();
    const sent = { trayItems, trayAfter: held(), w: own.naturalWidth, h: own.naturalHeight };
    await mark("sent");
    await shot("photo-sent-en-vault");
    localStorage.setItem("tw-appearance", JSON.stringify({ lang: "ar", theme: "daylight" }));
    setTimeout(() => location.reload(), 300);
    return { stage: "sent", ...sent };
  }
  if (onChats && stage() === "looks") {
    stage("done");
    await until(() => document.querySelector(".tw-shell"), "the chats");
    await openChat();
    await ownPhoto();
    await sleep(800);
    await shot("photo-sent-ar-daylight");
    return { stage: "looked", dir: document.documentElement.dir };
  }
`,
});

await runContactChat({ probeScript, page: "attachments", greeting: GREETING }, async ({ peer, reports, shots, reported }) => {
  const sent = await reported("sent");
  check(sent.trayItems === 1 && sent.trayAfter === 0, "the chosen photo sat in the tray, which the send emptied", sent);
  check(sent.w === 40 && sent.h === 60, "B's own bubble shows the photo upright", sent);

  // Stored as a landscape of red left and blue right: upright it is a portrait, red on top, blue below.
  const photo = await peer.step({ do: "photo", at: [[0.5, 0.15], [0.5, 0.85], [0.15, 0.3], [0.85, 0.3]] });
  const near = ([r, g, b], [wr, wg, wb]) => Math.abs(r - wr) + Math.abs(g - wg) + Math.abs(b - wb) < 90;
  const [RED, BLUE] = [[255, 0, 0], [0, 0, 255]];
  check(photo.w === 40 && photo.h === 60, "A decodes a portrait of 40 × 60", photo);
  check(photo.box.h > photo.box.w, "and its bubble shows it taller than wide", photo);
  check(near(photo.samples[0], RED) && near(photo.samples[1], BLUE), "with the stored left half, red, on top", photo.samples);
  // Across the upper rows the colour does not change: an unturned picture would split them.
  check(near(photo.samples[2], photo.samples[3]), "and no colour split from left to right", photo.samples);

  check((await reported("looked")).dir === "rtl", "the chat drawn again in Arabic", reports.at(-1));
  const taken = await Promise.all(shots.values());
  check(["photo-sent-en-vault", "photo-sent-ar-daylight"].every((name) => shots.has(name)) && taken.every(Boolean), "the window with the sent photo was photographed", [...shots.keys()]);
});
