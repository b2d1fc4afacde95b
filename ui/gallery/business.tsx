// The business views for the gallery: the editor (its requests answered by the screenshot step's
// fake API), another user's card in the info panel, and the chat's "About" region, away note and
// quick-reply list. The card is the Berlin example of the tests.
import { AboutBusiness } from "../src/business/AboutBusiness";
import { AwayNote } from "../src/business/AwayNote";
import { BusinessEditor } from "../src/business/BusinessEditor";
import { BusinessInfo } from "../src/business/BusinessInfo";
import type { BusinessCard } from "../src/business/card";
import { QuickReplyList } from "../src/business/QuickReplyList";

const CARD: BusinessCard = {
  hours: [
    { day: 1, open: "09:00", close: "12:00" },
    { day: 1, open: "14:00", close: "18:00" },
    { day: 2, open: "09:00", close: "18:00" },
  ],
  timezone: "Europe/Berlin",
  address: "Hauptstraße 12\n10827 Berlin",
  intro: "Bike repairs and spare parts since 1998.\nWalk-ins welcome.",
  greeting: "Hi! Tell us what needs fixing and we’ll reply with a quote.",
  away: "We’re closed right now. Leave a message and we’ll answer when we open.",
};

const REPLIES = [
  { shortcut: "hours", text: "We’re open Monday 9–12 and 14–18, Tuesday 9–18." },
  { shortcut: "hello", text: "Hello! How can we help?" },
  { shortcut: "address", text: "Hauptstraße 12, 10827 Berlin" },
];

export function BusinessShot({ scene }: { scene: string }) {
  if (scene === "editor") return <main className="gallery"><BusinessEditor /></main>;
  if (scene === "info") {
    return (
      <main className="gallery gallery-business-panel">
        <BusinessInfo card={CARD} />
      </main>
    );
  }
  return (
    <main className="gallery gallery-business-chat">
      <AwayNote card={CARD} />
      <AboutBusiness name="Kiez Bikes" card={CARD} />
      <QuickReplyList replies={REPLIES} onPick={() => undefined} />
    </main>
  );
}
