// The connections the shell's HTTP bridge opens to its host, one request at a time on each: a
// request takes a slot before it is sent and gives it back once its body has been read out.
export class ConnectionSlots {
  private readonly waiting: Array<() => void> = [];

  constructor(private free: number) {}

  /** Waits for a slot; answers the call that gives it back (once; later calls do nothing). */
  async take(): Promise<() => void> {
    if (this.free > 0) this.free -= 1;
    else await new Promise<void>((resolve) => this.waiting.push(resolve));
    let held = true;
    return () => {
      if (!held) return;
      held = false;
      const next = this.waiting.shift();
      if (next) next();
      else this.free += 1;
    };
  }
}
