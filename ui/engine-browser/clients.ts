// The engine page's world for a test file: clients of their own Chromium against the local service.
import { afterAll, afterEach, beforeAll, expect } from "vitest";
import { startWorld, type Client, type World } from "./world";

export { startWorld, type Client, type Tokens, type World } from "./world";

/** Runs `fn` with the harness of a test-only page built on the engine page's, of type `H`; its source must stand alone. */
export const harnessRunner =
  <H>() =>
  <T, A = undefined>(client: Client, fn: (harness: H, arg: A) => T | Promise<T>, arg?: A) =>
    client.run(fn as never, arg) as Promise<T>;

/**
 * One world for the test file: started before its tests, closed after them; after each test every
 * client is closed and the service reset, and no page may have met a policy violation or an error.
 * What it answers stands for that world in the file's tests and hooks.
 */
export function worldOfFile(harnessPage?: string): World {
  let world: World | undefined;
  beforeAll(async () => {
    world = await startWorld(harnessPage);
  });
  afterAll(() => world?.close());
  afterEach(async () => {
    const problems = world!.problems();
    await world!.reset();
    expect(problems).toEqual([]);
  });
  return new Proxy({} as World, {
    get(_, key) {
      if (!world) throw new Error("the file's world starts before its tests");
      const value: unknown = Reflect.get(world, key);
      return typeof value === "function" ? value.bind(world) : value;
    },
  });
}
