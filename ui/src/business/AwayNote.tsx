import { translate } from "../i18n";
import { Icon } from "../kit";
import type { BusinessCard } from "./card";
import { openState } from "./open-state";
import "./business.css";

/** "Away" and the card's away text while its hours say closed; the chat view leaves it out on an incoming request. */
export function AwayNote({ card }: { card: BusinessCard }) {
  if (!card.away || openState(card)?.open !== false) return null;
  return (
    <div className="tw-business-away" role="note">
      <Icon name="clock" size={16} />
      <p className="tw-business-text">
        <strong>{translate("Away")}</strong>
        {" · "}
        <bdi>{card.away}</bdi>
      </p>
    </div>
  );
}
