// What every section of the account pane shares: the one open form and the outcome of an action.

export type AccountForm = "username" | "password" | "totp-on" | "codes" | "totp-off" | "totp-off-backup" | "unlock" | "email" | "delete";

export interface AccountFormControl {
  form: AccountForm | null;
  /** Opens the form, or closes it when it is the one open. */
  toggle(form: AccountForm): void;
  close(): void;
  /** An action succeeded: the form closes, the text shows on top and the records are read again. */
  succeed(text: string): void;
  /** A failure outside any form, for the pane's error line. */
  fail(error: unknown): void;
}
