/** The step's error line. */
export function ErrorLine({ text }: { text: string | null }) {
  return text ? (
    <p className="tw-signin-error" role="alert">
      {text}
    </p>
  ) : null;
}
