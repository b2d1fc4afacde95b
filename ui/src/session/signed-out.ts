export const SIGNED_OUT_EVENT = "tw-signed-out";

/** The session is gone for good. Every construction announces "tw-signed-out" on the window. */
export class SignedOut extends Error {
  override readonly name = "SignedOut";

  constructor() {
    super("signed out");
    window.dispatchEvent(new Event(SIGNED_OUT_EVENT));
  }
}
