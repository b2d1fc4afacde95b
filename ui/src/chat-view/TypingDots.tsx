import { translate } from "../i18n";

/** Three dots that say the peer is typing. */
export function TypingDots({ name }: { name: string }) {
  return (
    <div className="tw-typing" role="status" aria-label={translate("{name} is typing", { name })}>
      <span className="tw-typing-dot" />
      <span className="tw-typing-dot" />
      <span className="tw-typing-dot" />
    </div>
  );
}
