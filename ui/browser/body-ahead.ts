// A response body read ahead of the page, as the shell's HTTP bridge reads it: up to 8 MiB held at a
// time, and each read answers everything held so far (up to 8 MiB), with `done` once the body has ended.
export const READ_AHEAD_BYTES = 8 * 1024 * 1024;

export class BodyAhead {
  private held: Uint8Array[] = [];
  private heldBytes = 0;
  private ended = false;
  private failure: unknown;
  private wakeReader: () => void = () => {};
  private wakePump: () => void = () => {};

  /** Starts reading; `ended` is called once the body has been read out, has failed or was cancelled. */
  constructor(
    private readonly reader: ReadableStreamDefaultReader<Uint8Array>,
    private readonly onEnd: () => void,
  ) {
    void this.pump();
  }

  private async pump(): Promise<void> {
    try {
      for (;;) {
        while (this.heldBytes >= READ_AHEAD_BYTES) await new Promise<void>((resolve) => (this.wakePump = resolve));
        const { value, done } = await this.reader.read();
        if (done) break;
        this.held.push(value);
        this.heldBytes += value.length;
        this.wakeReader();
      }
    } catch (error) {
      this.failure = error;
    }
    this.ended = true;
    this.onEnd();
    this.wakeReader();
  }

  async read(): Promise<{ bytes: Uint8Array; done: boolean }> {
    while (this.heldBytes === 0 && !this.ended) await new Promise<void>((resolve) => (this.wakeReader = resolve));
    if (this.heldBytes === 0 && this.failure !== undefined) throw this.failure;
    let count = 0;
    let bytes = 0;
    while (count < this.held.length && (count === 0 || bytes + this.held[count]!.length <= READ_AHEAD_BYTES)) bytes += this.held[count++]!.length;
    const taken = this.held.splice(0, count);
    this.heldBytes -= bytes;
    this.wakePump();
    const chunk = taken.length === 1 ? taken[0]! : Buffer.concat(taken, bytes);
    return { bytes: chunk, done: this.ended && this.heldBytes === 0 && this.failure === undefined };
  }

  cancel(): void {
    this.held = [];
    this.heldBytes = 0;
    this.wakePump();
    void this.reader.cancel().catch(() => {});
  }
}
