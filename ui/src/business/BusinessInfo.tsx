import { translate } from "../i18n";
import { Icon } from "../kit";
import type { BusinessCard } from "./card";
import { dayNames, WEEK_ORDER } from "./days";
import { OpenStateBadge } from "./OpenStateBadge";
import "./business.css";

/** A day's periods as stored: "09:00–12:00, 14:00–18:00", or "Closed". */
function dayHours(card: BusinessCard, day: number): string {
  const periods = card.hours.filter((period) => period.day === day);
  if (periods.length === 0) return translate("Closed");
  return periods.map((period) => `${period.open}\u2013${period.close}`).join(", ");
}

/** Another user's card in the chat info panel: open state, hours by day and address. */
export function BusinessInfo({ card }: { card: BusinessCard }) {
  const names = dayNames();
  return (
    <section className="tw-business-info" aria-label={translate("Business")}>
      <div className="tw-business-head">
        <Icon name="clock" size={16} />
        <OpenStateBadge card={card} />
      </div>
      {card.hours.length > 0 && (
        <details className="tw-business-hours">
          <summary>{translate("Opening hours")}</summary>
          <dl>
            {WEEK_ORDER.map((day) => (
              <div key={day} className="tw-business-day">
                <dt>{names[day]}</dt>
                <dd dir="ltr">{dayHours(card, day)}</dd>
              </div>
            ))}
          </dl>
          <p className="tw-business-caption">{translate("Times in {zone}", { zone: card.timezone || "UTC" })}</p>
        </details>
      )}
      {card.address && (
        <p className="tw-business-address">
          <Icon name="pin" size={16} />
          <span className="tw-business-text" dir="auto">{card.address}</span>
        </p>
      )}
    </section>
  );
}
