import { translate } from "../i18n";
import { Icon } from "../kit";
import type { BusinessCard } from "./card";
import { OpenStateBadge } from "./OpenStateBadge";
import "./business.css";

/** The region of an empty chat whose peer's card has an intro or a greeting; nothing otherwise. */
export function AboutBusiness({ name, card }: { name: string; card: BusinessCard }) {
  if (!card.intro && !card.greeting) return null;
  return (
    <section className="tw-business-about" aria-label={translate("About {name}", { name })}>
      <div className="tw-business-head">
        <Icon name="briefcase" size={18} />
        <strong className="tw-business-name">
          <bdi>{name}</bdi>
        </strong>
        <OpenStateBadge card={card} />
      </div>
      {card.intro && <p className="tw-business-text" dir="auto">{card.intro}</p>}
      {card.greeting && <p className="tw-business-text tw-business-greeting" dir="auto">{card.greeting}</p>}
    </section>
  );
}
