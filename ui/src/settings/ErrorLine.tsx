/** The failure line of a pane or form; nothing without a failure. */
export function ErrorLine({ text }: { text: string | null }) {
  return text ? (
    <p className="tw-settings-error" role="alert">
      {text}
    </p>
  ) : null;
}
