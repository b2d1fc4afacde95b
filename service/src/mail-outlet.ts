// Where the e-mail codes go: standard output in a local run, a mailbox that the test controls read
// in tests. Nothing else ever sees a code.

export interface Mail {
  to: string;
  code: string;
  sentAt: string;
}

export class MailOutlet {
  private kept: Mail[] | undefined;

  /** From now on mail is kept for the test controls instead of printed. */
  keepForTests(): void {
    this.kept ??= [];
  }

  clear(): void {
    if (this.kept) this.kept = [];
  }

  send(to: string, code: string, now: number): void {
    if (this.kept) this.kept.push({ to, code, sentAt: new Date(now).toISOString() });
    else console.log(`local service: mail to ${to}: your Velmor code is ${code}`);
  }

  /** The kept mail, oldest first. */
  mailbox(): Mail[] {
    return [...(this.kept ?? [])];
  }
}
