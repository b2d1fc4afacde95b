// fetch through the shell's HTTP bridge: the request body crosses whole as bytes, the response
// body streams back chunk by chunk.
import { invoke } from "./invoke";

const NULL_BODY_STATUSES = new Set([101, 103, 204, 205, 304]);

interface ResponseHead {
  status: number;
  statusText: string;
  url: string;
  headers: [string, string][];
  rid: number;
}

interface BodyChunk {
  data: ArrayBuffer | ArrayBufferView | number[];
  done: boolean;
}

const failureText = (failure: unknown): string =>
  typeof failure === "string" ? failure : failure instanceof Error ? failure.message : String(failure);

function abortError(signal: AbortSignal): unknown {
  return signal.reason ?? new DOMException("The operation was aborted.", "AbortError");
}

// Tagged rather than `instanceof`, so buffers of another realm count too.
const isArrayBuffer = (data: unknown): data is ArrayBuffer =>
  Object.prototype.toString.call(data) === "[object ArrayBuffer]";

function bytesOf(data: BodyChunk["data"]): Uint8Array {
  if (isArrayBuffer(data)) return new Uint8Array(data);
  if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  return Uint8Array.from(data);
}

function signalOf(input: RequestInfo | URL, init?: RequestInit): AbortSignal | undefined {
  if (init?.signal) return init.signal;
  return input instanceof Request ? input.signal : undefined;
}

/**
 * A `fetch` whose traffic goes through the shell. Transport failures reject as `TypeError`; an
 * abort cancels the request before its headers and the body after them.
 */
export async function shellFetch(input: RequestInfo | URL, init?: RequestInit): Promise<Response> {
  const signal = signalOf(input, init);
  // The request is built without the signal: the abort is handled here, through the bridge.
  const request = new Request(input, { ...init, signal: undefined });
  if (signal?.aborted) throw abortError(signal);

  const method = request.method;
  const bodyBytes =
    method === "GET" || method === "HEAD" ? undefined : new Uint8Array(await request.arrayBuffer());
  const headers: [string, string][] = [];
  request.headers.forEach((value, name) => headers.push([name, value]));
  const clientConfig = { method, url: request.url, headers, data: null };

  let rid: number;
  try {
    rid = await invoke<number>("plugin:http|fetch", { clientConfig }, bodyBytes?.length ? bodyBytes : undefined);
  } catch (failure) {
    throw new TypeError(failureText(failure));
  }

  const cancelRequest = () => void invoke("plugin:http|fetch_cancel", { rid }).catch(() => undefined);
  signal?.addEventListener("abort", cancelRequest, { once: true });
  // An abort while the bridge was taking the request has fired already.
  if (signal?.aborted) cancelRequest();
  let head: ResponseHead;
  try {
    head = await invoke<ResponseHead>("plugin:http|fetch_send", { rid });
  } catch (failure) {
    if (signal?.aborted) throw abortError(signal);
    throw new TypeError(failureText(failure));
  } finally {
    signal?.removeEventListener("abort", cancelRequest);
  }
  if (signal?.aborted) {
    void invoke("plugin:http|fetch_cancel_body", { rid: head.rid }).catch(() => undefined);
    throw abortError(signal);
  }
  return responseFrom(head, signal);
}

function responseFrom(head: ResponseHead, signal: AbortSignal | undefined): Response {
  const bodyRid = head.rid;
  const cancelBody = () => invoke("plugin:http|fetch_cancel_body", { rid: bodyRid }).catch(() => undefined);
  let body: ReadableStream<Uint8Array> | null = null;
  if (NULL_BODY_STATUSES.has(head.status)) {
    void cancelBody();
  } else {
    let finished = false;
    let onAbort: (() => void) | undefined;
    const finish = () => {
      finished = true;
      if (onAbort) signal?.removeEventListener("abort", onAbort);
    };
    body = new ReadableStream<Uint8Array>({
      start(controller) {
        if (!signal) return;
        onAbort = () => {
          if (finished) return;
          finish();
          void cancelBody();
          controller.error(abortError(signal));
        };
        signal.addEventListener("abort", onAbort, { once: true });
      },
      // Reads until it has bytes or the end: a pull that enqueues nothing is not pulled again.
      async pull(controller) {
        for (;;) {
          let chunk: BodyChunk;
          try {
            chunk = await invoke<BodyChunk>("plugin:http|fetch_read_body", { rid: bodyRid });
          } catch (failure) {
            if (finished) return;
            finish();
            controller.error(new TypeError(failureText(failure)));
            return;
          }
          if (finished) return;
          const bytes = bytesOf(chunk.data);
          if (bytes.length > 0) controller.enqueue(bytes);
          if (chunk.done) {
            finish();
            controller.close();
            return;
          }
          if (bytes.length > 0) return;
        }
      },
      cancel() {
        if (finished) return;
        finish();
        return cancelBody().then(() => undefined);
      },
    });
  }
  const headers = new Headers();
  for (const [name, value] of head.headers) {
    try {
      headers.append(name, value);
    } catch {
      // a header the page's Headers cannot hold
    }
  }
  let response: Response;
  try {
    response = new Response(body, { status: head.status, statusText: head.statusText, headers });
  } catch (failure) {
    void cancelBody();
    throw new TypeError(failureText(failure));
  }
  Object.defineProperty(response, "url", { value: head.url });
  return response;
}
