import { describe, expect, it } from "vitest";

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("fake Web Locks", () => {
  it("runs holders of one exclusive lock one at a time, in request order", async () => {
    const log: string[] = [];
    const hold = (name: string, label: string) =>
      navigator.locks.request(name, async () => {
        log.push(`${label} in`);
        await tick();
        log.push(`${label} out`);
        return label;
      });
    const results = await Promise.all([hold("a", "1"), hold("a", "2"), hold("b", "3")]);
    expect(results).toEqual(["1", "2", "3"]);
    expect(log.indexOf("2 in")).toBeGreaterThan(log.indexOf("1 out"));
    expect(log.indexOf("3 in")).toBeLessThan(log.indexOf("1 out"));
  });

  it("lets shared holders in together and makes an exclusive one wait for them", async () => {
    const log: string[] = [];
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    const shared = (label: string) =>
      navigator.locks.request("s", { mode: "shared" }, async () => {
        log.push(label);
        await gate;
      });
    const first = shared("r1");
    const second = shared("r2");
    const exclusive = navigator.locks.request("s", async () => log.push("w"));
    await tick();
    expect(log).toEqual(["r1", "r2"]);
    release();
    await Promise.all([first, second, exclusive]);
    expect(log).toEqual(["r1", "r2", "w"]);
  });

  it("gives null with ifAvailable while held, and rejects a waiter whose signal aborts", async () => {
    let release!: () => void;
    const held = navigator.locks.request("x", () => new Promise<void>((resolve) => (release = resolve)));
    await tick();
    expect(await navigator.locks.request("x", { ifAvailable: true }, (lock) => lock)).toBeNull();
    const controller = new AbortController();
    const waiting = navigator.locks.request("x", { signal: controller.signal }, () => "got it");
    expect((await navigator.locks.query()).pending).toHaveLength(1);
    controller.abort(new DOMException("too slow", "AbortError"));
    await expect(waiting).rejects.toThrow("too slow");
    release();
    await held;
    expect(await navigator.locks.request("x", () => "free")).toBe("free");
  });

  it("releases the lock when the holder throws", async () => {
    await expect(navigator.locks.request("t", () => Promise.reject(new Error("boom")))).rejects.toThrow("boom");
    expect(await navigator.locks.request("t", { ifAvailable: true }, (lock) => lock?.name)).toBe("t");
  });
});
