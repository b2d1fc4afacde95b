import { translate } from "../i18n";
import { StatusPill } from "../kit";
import type { BusinessCard } from "./card";
import { dayNames } from "./days";
import { openState } from "./open-state";

function badgeText(card: BusinessCard): string | undefined {
  const state = openState(card);
  if (!state) return undefined;
  if (state.open) return translate("Open now · until {time}", { time: state.until });
  if (state.next) return translate("Closed · opens {day} {time}", { day: dayNames()[state.next.day]!, time: state.next.at });
  return translate("Closed");
}

/** Whether the card's hours say open now; nothing for a card without hours. */
export function OpenStateBadge({ card }: { card: BusinessCard }) {
  const text = badgeText(card);
  if (text === undefined) return null;
  return (
    <StatusPill tone={openState(card)?.open ? "accent" : "neutral"}>
      <bdi>{text}</bdi>
    </StatusPill>
  );
}
