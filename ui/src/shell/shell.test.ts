import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { connect, invoke, listen, shellFetch } from ".";
import { deferred, FakeTransport } from "./testing/fake-transport";
import { setTransport } from "./transport";

let shell: FakeTransport;
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  shell = new FakeTransport();
  setTransport(shell);
});
afterEach(() => setTransport(null));

describe("invoke", () => {
  it("passes command, arguments and body, and rejects with the shell's text", async () => {
    shell.on("token_get", () => "refresh").on("token_set", () => {
      throw "bad token";
    });
    expect(await invoke("token_get")).toBe("refresh");
    await expect(invoke("token_set", { token: "" })).rejects.toBe("bad token");
    await expect(invoke("nothing")).rejects.toBe("Command nothing not found");
    const body = new Uint8Array([1, 2]);
    shell.on("plugin:http|fetch", () => 1);
    await invoke("plugin:http|fetch", { a: 1 }, body);
    expect(shell.calls.at(-1)).toEqual({ command: "plugin:http|fetch", args: { a: 1 }, body });
  });
});

describe("listen", () => {
  it("hands each payload to the listener until it unsubscribes", async () => {
    shell.on("plugin:event|listen", () => 41).on("plugin:event|unlisten", () => null);
    const seen: unknown[] = [];
    const stop = listen("update-changed", (payload) => seen.push(payload));
    await flush();
    const { args } = shell.calls[0]!;
    expect(args).toMatchObject({ event: "update-changed", target: { kind: "Any" } });
    const handler = args.handler as number;
    shell.deliver(handler, { event: "update-changed", id: 41, payload: { version: "1.0.0" } });
    shell.deliver(handler, { event: "update-changed", id: 41, payload: null });
    stop();
    shell.deliver(handler, { event: "update-changed", id: 41, payload: "late" });
    await flush();
    expect(seen).toEqual([{ version: "1.0.0" }, null]);
    expect(shell.calls.at(-1)).toEqual({ command: "plugin:event|unlisten", args: { event: "update-changed", eventId: 41 } });
    expect(shell.hasCallback(handler)).toBe(false);
  });

  it("unsubscribes also while the listen is still on its way", async () => {
    const registration = deferred<number>();
    shell.on("plugin:event|listen", () => registration.promise).on("plugin:event|unlisten", () => null);
    const seen: unknown[] = [];
    const stop = listen("update-changed", (payload) => seen.push(payload));
    const handler = shell.calls[0]!.args.handler as number;
    stop();
    shell.deliver(handler, { event: "update-changed", id: 7, payload: "early" });
    expect(shell.commands()).toEqual(["plugin:event|listen"]);
    registration.resolve(7);
    await flush();
    expect(shell.calls.at(-1)).toEqual({ command: "plugin:event|unlisten", args: { event: "update-changed", eventId: 7 } });
    expect(seen).toEqual([]);
    expect(shell.hasCallback(handler)).toBe(false);
  });
});

// The HTTP bridge as the shell runs it: one request rid, one body rid, the body in chunks.
function bridge(head: { status: number; statusText?: string; headers?: [string, string][] }, chunks: Uint8Array[] = []) {
  const reads = [...chunks];
  shell
    .on("plugin:http|fetch", () => 5)
    .on("plugin:http|fetch_send", () => ({
      status: head.status,
      statusText: head.statusText ?? "",
      url: "https://api.test/v1/final",
      headers: head.headers ?? [],
      rid: 6,
    }))
    .on("plugin:http|fetch_read_body", () => {
      const next = reads.shift();
      return next ? { data: next.buffer.slice(next.byteOffset, next.byteOffset + next.byteLength), done: false } : { data: new ArrayBuffer(0), done: true };
    })
    .on("plugin:http|fetch_cancel", () => null)
    .on("plugin:http|fetch_cancel_body", () => null);
}

describe("shellFetch", () => {
  it("sends the request through the bridge and streams the body back", async () => {
    bridge({ status: 201, statusText: "Created", headers: [["content-type", "application/json"], ["x-a", "1"]] }, [
      new TextEncoder().encode('{"ok":'),
      new Uint8Array(0),
      new TextEncoder().encode("true}"),
    ]);
    const response = await shellFetch("https://api.test/v1/send", {
      method: "POST",
      headers: { "Content-Type": "application/json", Authorization: "Bearer t" },
      body: '{"a":1}',
    });
    const fetch = shell.calls[0]!;
    expect(fetch.command).toBe("plugin:http|fetch");
    const config = (fetch.args as { clientConfig: { method: string; url: string; headers: [string, string][]; data: null } }).clientConfig;
    expect(config.method).toBe("POST");
    expect(config.url).toBe("https://api.test/v1/send");
    expect(config.data).toBeNull();
    expect(Object.fromEntries(config.headers)).toEqual({ "content-type": "application/json", authorization: "Bearer t" });
    expect(new TextDecoder().decode(fetch.body)).toBe('{"a":1}');

    expect(response.status).toBe(201);
    expect(response.statusText).toBe("Created");
    expect(response.url).toBe("https://api.test/v1/final");
    expect(response.headers.get("x-a")).toBe("1");
    expect(await response.json()).toEqual({ ok: true });
    expect(shell.commands().filter((c) => c === "plugin:http|fetch_read_body")).toHaveLength(4);
  });

  it("sends no body for GET and takes a Request object", async () => {
    bridge({ status: 200 });
    await shellFetch(new Request("https://api.test/v1/me", { headers: { Accept: "application/json" } }));
    expect(shell.calls[0]!.body).toBeUndefined();
    expect(shell.calls[1]).toEqual({ command: "plugin:http|fetch_send", args: { rid: 5 } });
  });

  it.each([204, 205, 304])("gives status %i a null body and frees the bridge's body", async (status) => {
    bridge({ status });
    const response = await shellFetch("https://api.test/v1/x");
    expect(response.body).toBeNull();
    await flush();
    expect(shell.calls.at(-1)).toEqual({ command: "plugin:http|fetch_cancel_body", args: { rid: 6 } });
    expect(shell.commands()).not.toContain("plugin:http|fetch_read_body");
  });

  it.each([
    ["the request is refused", "plugin:http|fetch", "url not allowed on the configured scope: https://elsewhere.test/"],
    ["the connection fails", "plugin:http|fetch_send", "Could not connect: Connection refused"],
  ])("rejects with a TypeError when %s", async (_, command, text) => {
    bridge({ status: 200 });
    shell.on(command, () => {
      throw text;
    });
    const failure = await shellFetch("https://elsewhere.test/").catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(TypeError);
    expect((failure as TypeError).message).toBe(text);
  });

  it("errors the body stream when a read fails", async () => {
    bridge({ status: 200 });
    shell.on("plugin:http|fetch_read_body", () => {
      throw "connection reset";
    });
    const response = await shellFetch("https://api.test/v1/x");
    const failure = await response.text().catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(TypeError);
  });

  it("aborts before the headers with fetch_cancel", async () => {
    bridge({ status: 200 });
    const sent = deferred<unknown>();
    shell.on("plugin:http|fetch_send", () => sent.promise);
    shell.on("plugin:http|fetch_cancel", () => {
      sent.reject("Request cancelled");
      return null;
    });
    const controller = new AbortController();
    const pending = shellFetch("https://api.test/v1/x", { signal: controller.signal });
    await flush();
    controller.abort();
    const failure = await pending.catch((e: unknown) => e);
    expect((failure as DOMException).name).toBe("AbortError");
    expect(shell.calls.find((c) => c.command === "plugin:http|fetch_cancel")?.args).toEqual({ rid: 5 });
  });

  it("cancels a request whose abort came while the bridge was still taking it", async () => {
    bridge({ status: 200 });
    const taken = deferred<number>();
    const sent = deferred<unknown>();
    shell.on("plugin:http|fetch", () => taken.promise);
    shell.on("plugin:http|fetch_send", () => sent.promise);
    shell.on("plugin:http|fetch_cancel", () => {
      sent.reject("Request cancelled");
      return null;
    });
    const controller = new AbortController();
    const pending = shellFetch("https://api.test/v1/x", { signal: controller.signal });
    await flush();
    controller.abort();
    taken.resolve(5);
    const failure = await pending.catch((e: unknown) => e);
    expect((failure as DOMException).name).toBe("AbortError");
    expect(shell.calls.find((c) => c.command === "plugin:http|fetch_cancel")?.args).toEqual({ rid: 5 });
  });

  it("aborts after the headers with fetch_cancel_body", async () => {
    bridge({ status: 200 });
    const read = deferred<unknown>();
    shell.on("plugin:http|fetch_read_body", () => read.promise);
    const controller = new AbortController();
    const response = await shellFetch("https://api.test/v1/x", { signal: controller.signal });
    const body = response.text().catch((e: unknown) => e);
    await flush();
    controller.abort();
    const failure = await body;
    expect((failure as DOMException).name).toBe("AbortError");
    expect(shell.calls.at(-1)).toEqual({ command: "plugin:http|fetch_cancel_body", args: { rid: 6 } });
    expect(shell.commands()).not.toContain("plugin:http|fetch_cancel");
  });

  it("does nothing for a signal that has already aborted", async () => {
    bridge({ status: 200 });
    const controller = new AbortController();
    controller.abort();
    const failure = await shellFetch("https://api.test/v1/x", { signal: controller.signal }).catch((e: unknown) => e);
    expect((failure as DOMException).name).toBe("AbortError");
    expect(shell.calls).toEqual([]);
  });
});

describe("connect", () => {
  const opened = () => {
    shell.on("plugin:websocket|connect", () => 9).on("plugin:websocket|send", () => null);
  };

  it("opens with the request headers and delivers what comes, also before the first listener", async () => {
    opened();
    const socket = await connect("wss://api.test/v1/realtime", { headers: { Authorization: "Bearer a" } });
    const { args } = shell.calls[0]!;
    expect(args).toMatchObject({ url: "wss://api.test/v1/realtime", config: { headers: [["Authorization", "Bearer a"]] } });
    const callback = args.onMessage as number;
    shell.deliver(callback, { type: "Text", data: '{"type":"inbox"}' });
    const seen: unknown[] = [];
    socket.addListener((message) => seen.push(message));
    shell.deliver(callback, { type: "Binary", data: [1, 2] });
    shell.deliver(callback, { type: "Close", data: null });
    expect(seen).toEqual([
      { type: "Text", data: '{"type":"inbox"}' },
      { type: "Binary", data: [1, 2] },
      { type: "Close", data: null },
    ]);
    expect(shell.hasCallback(callback)).toBe(false);
  });

  it("sends text and disconnects with code 1000", async () => {
    opened();
    const socket = await connect("wss://api.test/v1/realtime");
    await socket.send('{"type":"ephemeral"}');
    await socket.disconnect();
    expect(shell.calls.slice(1)).toEqual([
      { command: "plugin:websocket|send", args: { id: 9, message: { type: "Text", data: '{"type":"ephemeral"}' } } },
      {
        command: "plugin:websocket|send",
        args: { id: 9, message: { type: "Close", data: { code: 1000, reason: "Disconnected by client" } } },
      },
    ]);
  });

  it("rejects with the shell's text and forgets the callback when the connect fails", async () => {
    shell.on("plugin:websocket|connect", () => {
      throw "url not allowed on the configured scope: wss://elsewhere.test/";
    });
    await expect(connect("wss://elsewhere.test/")).rejects.toBe("url not allowed on the configured scope: wss://elsewhere.test/");
    expect(shell.hasCallback(shell.calls[0]!.args.onMessage as number)).toBe(false);
  });
});
