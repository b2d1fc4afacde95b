import { useState, type KeyboardEvent, type MouseEvent, type ReactNode } from "react";
import { translate } from "../i18n";

/** Hidden text that a click, Enter or Space shows; the click stays with the spoiler. */
export function Spoiler({ children }: { children: ReactNode }) {
  const [shown, setShown] = useState(false);
  if (shown) return <span className="tw-spoiler tw-spoiler-shown">{children}</span>;
  const show = (event: MouseEvent | KeyboardEvent) => {
    event.preventDefault();
    event.stopPropagation();
    setShown(true);
  };
  return (
    <span
      className="tw-spoiler"
      role="button"
      tabIndex={0}
      aria-label={translate("Spoiler, tap to show")}
      onClick={show}
      onKeyDown={(event) => {
        if (event.key === "Enter" || event.key === " ") show(event);
      }}
    >
      <span className="tw-spoiler-text" inert aria-hidden="true">
        {children}
      </span>
    </span>
  );
}
