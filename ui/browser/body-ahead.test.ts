// The fake shell's response bodies, read ahead as the shell's HTTP bridge reads them.
import { describe, expect, it } from "vitest";
import { BodyAhead, READ_AHEAD_BYTES } from "./body-ahead";

/** A body of the given chunks, then its end or a failure; `ended` counts the calls back. */
function bodyOf(chunks: Uint8Array[], failure?: Error) {
  const queue = [...chunks];
  const stream = new ReadableStream<Uint8Array>({
    pull(controller) {
      const chunk = queue.shift();
      if (chunk) controller.enqueue(chunk);
      else if (failure) controller.error(failure);
      else controller.close();
    },
  });
  const counts = { ended: 0 };
  return { body: new BodyAhead(stream.getReader(), () => (counts.ended += 1)), counts };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("BodyAhead", () => {
  it("answers everything held in one read, with done when the body has ended", async () => {
    const { body, counts } = bodyOf([new Uint8Array([1, 2]), new Uint8Array([3]), new Uint8Array([4, 5])]);
    await settle();
    expect(counts.ended).toBe(1);
    const { bytes, done } = await body.read();
    expect([...bytes]).toEqual([1, 2, 3, 4, 5]);
    expect(done).toBe(true);
  });

  it("answers at most 8 MiB a read and keeps the rest in order", async () => {
    const half = READ_AHEAD_BYTES / 2;
    const { body } = bodyOf([new Uint8Array(half).fill(1), new Uint8Array(half).fill(2), new Uint8Array(3).fill(3)]);
    await settle();
    const reads: Uint8Array[] = [];
    for (let done = false; !done; ) {
      const read = await body.read();
      reads.push(read.bytes);
      done = read.done;
    }
    expect(reads[0]!.length).toBe(READ_AHEAD_BYTES);
    expect(reads.every((bytes) => bytes.length <= READ_AHEAD_BYTES)).toBe(true);
    expect(Buffer.concat(reads).subarray(READ_AHEAD_BYTES - 1)).toEqual(Buffer.from([2, 3, 3, 3]));
  });

  it("hands over the bytes before a failure, then fails", async () => {
    const { body, counts } = bodyOf([new Uint8Array([7])], new Error("connection reset"));
    await settle();
    expect(counts.ended).toBe(1);
    const first = await body.read();
    expect([...first.bytes]).toEqual([7]);
    expect(first.done).toBe(false);
    await expect(body.read()).rejects.toThrow("connection reset");
  });

  it("ends a body that is cancelled while a read waits", async () => {
    let stop: () => void = () => {};
    const stream = new ReadableStream<Uint8Array>({ cancel: () => stop() });
    let ended = 0;
    const body = new BodyAhead(stream.getReader(), () => (ended += 1));
    const waiting = body.read();
    body.cancel();
    const { bytes, done } = await waiting;
    expect([bytes.length, done]).toEqual([0, true]);
    expect(ended).toBe(1);
  });
});
