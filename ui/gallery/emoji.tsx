// The emoji views, the picker and its popover, for the gallery and its screenshots.
import "./emoji.css";
import { useState } from "react";
import { Button } from "../src/kit";
import { BadgeRow } from "../src/badges";
import {
  BadgeSettingsCard,
  CustomEmoji,
  EmojiPicker,
  EmojiPopover,
  EmojiStatus,
  EmojiStatusButton,
  EmojiView,
  type PickerMode,
} from "../src/emoji";

const SAMPLES = ["😀", "☺", "🛡️", ":f3_1f680:", ":ss_heart_rose:", ":ssg_star_gold:", ":ssg_crown_galaxy:", "icon:crown:mint", ":ss_star_plaid:"];

export function EmojiDemo() {
  const [picked, setPicked] = useState(":ssg_star_gold:");
  return (
    <>
      <div className="gallery-row">
        {SAMPLES.map((value) => (
          <EmojiView key={value} value={value} size={32} />
        ))}
      </div>
      <div className="gallery-row">
        <span>
          Status <EmojiStatus value=":ssg_bolt_amber:" />
        </span>
        <span>
          Glowing <EmojiStatus value="🔥" glow size={20} />
        </span>
        <span>
          Symbol glow <EmojiStatus value=":ss_heart_rose:" glow size={20} />
        </span>
        <span>
          Picked <EmojiView value={picked} size={24} />
        </span>
      </div>
      <div className="gallery-emoji-picker">
        <EmojiPicker onPick={setPicked} current={picked} />
      </div>
    </>
  );
}

/** "?emoji" alone: the picker; with "status", in status mode; with "popover", above a composer at the window's foot. */
export function EmojiShot({ params }: { params: URLSearchParams }) {
  const [open, setOpen] = useState(true);
  const mode: PickerMode = params.has("status") ? "status" : "chat";
  if (!params.has("popover")) {
    return (
      <main className="gallery-emoji-shot">
        <EmojiPicker onPick={() => {}} mode={mode} custom={[]} />
      </main>
    );
  }
  return (
    <main className="gallery-emoji-composer">
      <div className="gallery-emoji-anchor">
        {open && <EmojiPopover onPick={() => {}} onClose={() => setOpen(false)} />}
        <Button icon="smile" label="Emoji" data-emoji-toggle onClick={() => setOpen(!open)} />
        <span>Message</span>
      </div>
    </main>
  );
}

const STATUS_ROWS = [
  { label: "Glowing symbol", badges: { premium: true, emojiStatus: ":ssg_star_gold:", glow: true } },
  { label: "Animated", badges: { premium: true, emojiStatus: "🔥", ownLabel: "Designer" } },
  { label: "Legacy icon", badges: { emojiStatus: "icon:crown:mint" } },
  { label: "Refused look-alike", badges: { emojiStatus: "✅", glow: true } },
  { label: "Star only", badges: { premium: true } },
];

const CARD_INFO = { values: {}, mine: { emojiStatus: "icon:crown:mint", glow: true, colour: "violet", ownLabel: "Designer" }, badges: {} };
const MISSING_REF = { c: "party_cat", p: "00000000-0000-4000-8000-000000000000", i: "00000000-0000-4000-8000-000000000001" };

/** The status views, the badge card and a custom emoji that cannot be loaded (the gallery has no service). */
export function EmojiStatusDemo() {
  return (
    <div className="gallery-emoji-status">
      <div className="gallery-row">
        <EmojiStatusButton name="Ada Lovelace" />
        <span>
          Unavailable <CustomEmoji refData={MISSING_REF} size={28} />
        </span>
      </div>
      {STATUS_ROWS.map((row) => (
        <div key={row.label} className="gallery-row">
          <span>{row.label}</span>
          <strong>Ada</strong>
          <BadgeRow badges={row.badges} size={15} status={1.3} />
        </div>
      ))}
      <BadgeSettingsCard info={CARD_INFO} username="ada" userId="gallery" />
    </div>
  );
}
