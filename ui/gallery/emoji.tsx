// The emoji views, the picker and its popover, for the gallery and its screenshots.
import "./emoji.css";
import { useState } from "react";
import { Button } from "../src/kit";
import { EmojiPicker, EmojiPopover, EmojiStatus, EmojiView, type PickerMode } from "../src/emoji";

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
