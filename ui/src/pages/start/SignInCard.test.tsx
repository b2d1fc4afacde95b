// The sign-in card's steps, timers and transitions against a scripted service, on fake timers.
import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { errorBody, installFakeShell, json, type FakeShell } from "../../session/testing/fake-shell";

const navigation = vi.hoisted(() => ({ replacePage: vi.fn(), openPage: vi.fn() }));
vi.mock("./replace-page", () => navigation);
const vaults = vi.hoisted(() => ({ created: [] as [string, Uint8Array | null][] }));
vi.mock("../../vault", () => ({
  vault: {
    create: async (userId: string, historyKey: Uint8Array | null) => {
      vaults.created.push([userId, historyKey]);
    },
  },
}));

type Route = (body: Record<string, unknown>) => Response | Promise<Response>;
let shell: FakeShell;
let routes: Record<string, Route>;
let calls: { path: string; body: Record<string, unknown> }[];

const noContent = () => new Response(null, { status: 204 });
const TOKEN = "t".repeat(43);

function defaultRoutes(): Record<string, Route> {
  return {
    "/v1/accounts/me": () => errorBody(401, "unauthorized"),
    "/v1/auth/refresh": () => errorBody(401, "unauthorized"),
    "/v1/pow/challenge": () => json(200, { challenge: "c", difficulty: 0 }),
    "/v1/auth/qr/start": () => json(200, { flowId: "qr-1", qrToken: TOKEN }),
    "/v1/auth/qr/status": () => json(200, { status: "waiting" }),
    "/v1/auth/qr/refresh": () => json(200, { qrToken: "r".repeat(43) }),
    "/v1/auth/start": () => json(200, { flowId: "f-1", number: 42 }),
    "/v1/auth/approval/status": () => json(200, { status: "waiting" }),
    "/v1/auth/code/email": noContent,
    "/v1/auth/code": () => json(200, { next: "password", flowId: "f-2" }),
    "/v1/auth/login/finish": () =>
      json(200, { session: { accessToken: "a", refreshToken: "r" }, user: { id: "u1", username: "alice" }, confirmed: true, hasPassword: false }),
  };
}

const callsTo = (path: string) => calls.filter((call) => call.path === path);

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] });
  vi.resetModules();
  navigation.openPage.mockReset();
  navigation.replacePage.mockReset();
  vaults.created = [];
  routes = defaultRoutes();
  calls = [];
  shell = await installFakeShell();
  shell.http = async (request) => {
    const path = new URL(request.url).pathname;
    const text = await request.text();
    const body = text ? (JSON.parse(text) as Record<string, unknown>) : {};
    calls.push({ path, body });
    const route = routes[path];
    return route ? route(body) : errorBody(404, "not_found");
  };
});

afterEach(() => {
  vi.useRealTimers();
});

/** Lets the page's promises settle, moving the clock by `ms`. */
const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

async function eventually(check: () => void): Promise<void> {
  for (let tries = 0; tries < 100; tries += 1) {
    try {
      check();
      return;
    } catch {
      await advance(5);
    }
  }
  check();
}

async function renderCard() {
  const { SignInCard } = await import("./SignInCard");
  render(<SignInCard />);
  await eventually(() => screen.getByRole("heading", { name: "Log in to Velmor" }));
}

async function toCodeStep() {
  await renderCard();
  fireEvent.click(screen.getByRole("button", { name: "Log in with email" }));
  fireEvent.change(screen.getByLabelText("Email"), { target: { value: "  alice@example.test " } });
  fireEvent.click(screen.getByRole("button", { name: "Continue" }));
  await eventually(() => screen.getByRole("heading", { name: "Enter the 6-digit code" }));
}

const text = (content: string) => screen.queryByText(content, { exact: false });

describe("the code step", () => {
  it("starts with the trimmed address and a countdown, then offers a resend that starts a new flow", async () => {
    await toCodeStep();
    expect(callsTo("/v1/auth/start")[0]?.body).toMatchObject({ email: "alice@example.test", pow: { challenge: "c", nonce: "0" } });
    expect(text("You can ask for a new code in 60 s.")).not.toBeNull();
    await advance(59_000);
    expect(text("You can ask for a new code in 1 s.")).not.toBeNull();
    expect(screen.queryByRole("button", { name: "Resend code" })).toBeNull();
    await advance(1000);
    routes["/v1/auth/start"] = () => json(200, { flowId: "f-new", number: 17 });
    fireEvent.click(screen.getByRole("button", { name: "Resend code" }));
    await eventually(() => expect(screen.getByLabelText("Number").textContent).toBe("17"));
    expect(text("A new code is on its way. Only the newest one works.")).not.toBeNull();
    expect(callsTo("/v1/pow/challenge").filter((call) => call.body.purpose === "login")).toHaveLength(2);
    expect(text("You can ask for a new code in 60 s.")).not.toBeNull();
  });

  it("sending the code by e-mail hides the number, stops the approval polling and empties the field", async () => {
    await toCodeStep();
    await advance(2000);
    await eventually(() => expect(callsTo("/v1/auth/approval/status").length).toBeGreaterThan(0));
    fireEvent.change(screen.getByLabelText("Code"), { target: { value: "12" } });
    fireEvent.click(screen.getByRole("button", { name: "Send it by email instead" }));
    await eventually(() => expect(text("Sent to alice@example.test. Only the newest code works.")).not.toBeNull());
    expect(callsTo("/v1/auth/code/email")[0]?.body).toEqual({ flowId: "f-1", email: "alice@example.test" });
    expect(screen.queryByLabelText("Number")).toBeNull();
    expect((screen.getByLabelText("Code") as HTMLInputElement).value).toBe("");
    const polls = callsTo("/v1/auth/approval/status").length;
    await advance(10_000);
    expect(callsTo("/v1/auth/approval/status")).toHaveLength(polls);
  });

  it("a denial stops the polling, hides the number and says so", async () => {
    routes["/v1/auth/approval/status"] = () => json(200, { status: "denied" });
    await toCodeStep();
    await advance(2000);
    await eventually(() => screen.getByRole("alert"));
    expect(screen.getByRole("alert").textContent).toBe("The login was refused on your other device. Go back to try again.");
    expect(screen.queryByLabelText("Number")).toBeNull();
    await advance(10_000);
    expect(callsTo("/v1/auth/approval/status")).toHaveLength(1);
  });

  it("an approval with the number finishes with the answered flow id", async () => {
    routes["/v1/auth/approval/status"] = () => json(200, { status: "approved", next: "finish", flowId: "f-approved" });
    await toCodeStep();
    await advance(2000);
    await eventually(() => screen.getByRole("heading", { name: "Open your messages" }));
    expect(callsTo("/v1/auth/login/finish")[0]?.body).toMatchObject({ flowId: "f-approved", transport: "bearer" });
    expect(vaults.created).toEqual([["u1", null]]);
  });

  it("a failed approval poll is ignored and polling goes on", async () => {
    routes["/v1/auth/approval/status"] = () => errorBody(500, "broken");
    await toCodeStep();
    await advance(2000);
    await advance(2000);
    await eventually(() => expect(callsTo("/v1/auth/approval/status").length).toBeGreaterThanOrEqual(2));
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("a code answered with next \"password\" finishes the sign-in; without a key it goes to the unlock step", async () => {
    await toCodeStep();
    fireEvent.change(screen.getByLabelText("Code"), { target: { value: "123456" } });
    await eventually(() => expect(callsTo("/v1/auth/login/finish")).toHaveLength(1));
    expect(callsTo("/v1/auth/code")[0]?.body).toEqual({ flowId: "f-1", code: "123456" });
    expect(callsTo("/v1/auth/login/finish")[0]?.body).toMatchObject({ flowId: "f-2" });
    await eventually(() => screen.getByRole("heading", { name: "Open your messages" }));
    expect(navigation.openPage).not.toHaveBeenCalled();
  });

  it("a wrong code empties the field and shows the service's text; an expired flow goes back to the e-mail step", async () => {
    routes["/v1/auth/code"] = () => errorBody(400, "invalid_code", "That code is not right.");
    await toCodeStep();
    fireEvent.change(screen.getByLabelText("Code"), { target: { value: "123456" } });
    await eventually(() => expect(screen.getByRole("alert").textContent).toBe("That code is not right."));
    expect((screen.getByLabelText("Code") as HTMLInputElement).value).toBe("");
    routes["/v1/auth/code"] = () => errorBody(400, "flow_expired", "This login expired. Start again.");
    fireEvent.change(screen.getByLabelText("Code"), { target: { value: "654321" } });
    await eventually(() => screen.getByRole("heading", { name: "Sign in to Velmor" }));
    expect(screen.getByRole("alert").textContent).toBe("This login expired. Start again.");
    expect((screen.getByLabelText("Email") as HTMLInputElement).value).toBe("alice@example.test");
  });

  it("a 429 on the start adds the wait in minutes", async () => {
    routes["/v1/auth/start"] = () => errorBody(429, "rate_limited", "Too many codes.", { "Retry-After": "61" });
    await renderCard();
    fireEvent.click(screen.getByRole("button", { name: "Log in with email" }));
    fireEvent.change(screen.getByLabelText("Email"), { target: { value: "a@b.test" } });
    fireEvent.click(screen.getByRole("button", { name: "Continue" }));
    await eventually(() => expect(screen.getByRole("alert").textContent).toBe("Too many codes. Try again in 2 min."));
  });
});

describe("the QR step", () => {
  const shownCode = () => screen.getByLabelText("Login code").textContent ?? "";

  it("refreshes the token every 55 s within the same flow and secret", async () => {
    await renderCard();
    await eventually(() => screen.getByLabelText("Login code"));
    const [token, secret] = shownCode().split(".");
    expect(token).toBe(TOKEN);
    await advance(55_000);
    await eventually(() => expect(shownCode().startsWith("r".repeat(43))).toBe(true));
    expect(shownCode().split(".")[1]).toBe(secret);
    expect(callsTo("/v1/auth/qr/refresh")[0]?.body).toEqual({ flowId: "qr-1" });
  });

  it("ignores failed refreshes and status polls, and starts over when the flow expired", async () => {
    routes["/v1/auth/qr/refresh"] = () => errorBody(500, "broken");
    routes["/v1/auth/qr/status"] = () => errorBody(503, "unavailable");
    await renderCard();
    await eventually(() => screen.getByLabelText("Login code"));
    await advance(2000);
    await advance(2000);
    await advance(55_000);
    expect(callsTo("/v1/auth/qr/status").length).toBeGreaterThanOrEqual(2);
    expect(shownCode().split(".")[0]).toBe(TOKEN);
    expect(screen.queryByRole("alert")).toBeNull();

    routes["/v1/auth/qr/status"] = () => errorBody(400, "flow_expired", "expired");
    routes["/v1/auth/qr/start"] = () => json(200, { flowId: "qr-2", qrToken: "n".repeat(43) });
    await advance(2000);
    await eventually(() => expect(shownCode().split(".")[0]).toBe("n".repeat(43)));
    expect(callsTo("/v1/auth/qr/start")).toHaveLength(2);
  });

  it("an approval finishes with the QR secret and goes to the chats when the key opens", async () => {
    await renderCard();
    await eventually(() => screen.getByLabelText("Login code"));
    const { base64url } = await import("../../codec/base64");
    const { sealForQr } = await import("../../history-key/qr-transfer");
    const secret = base64url.decode(shownCode().split(".")[1] ?? "");
    const historyKey = crypto.getRandomValues(new Uint8Array(32));
    const qrKey = base64url.encode(await sealForQr(historyKey, secret, "u1"));
    routes["/v1/auth/qr/status"] = () => json(200, { status: "approved", next: "finish" });
    routes["/v1/auth/login/finish"] = () =>
      json(200, { session: { accessToken: "a" }, user: { id: "u1" }, confirmed: true, hasPassword: false, qrKey });
    await advance(2000);
    await eventually(() => expect(navigation.openPage).toHaveBeenCalledWith("/chats/"));
    expect(vaults.created).toEqual([["u1", historyKey]]);
  });

  it("a finish without a user id fails the step before anything is stored", async () => {
    routes["/v1/auth/qr/status"] = () => json(200, { status: "approved" });
    routes["/v1/auth/login/finish"] = () => json(200, { session: { accessToken: "a", refreshToken: "r" } });
    await renderCard();
    await eventually(() => screen.getByLabelText("Login code"));
    await advance(2000);
    await eventually(() => screen.getByRole("alert"));
    expect(screen.getByRole("alert").textContent).toBe("Something went wrong. Check your connection and try again.");
    expect(vaults.created).toEqual([]);
    expect(shell.keychain).toBeNull();
  });
});

describe("the account check beside the card's own finish", () => {
  const signIn = async () => {
    fireEvent.change(screen.getByLabelText("Code"), { target: { value: "123456" } });
    return "Open your messages";
  };
  const signUp = async () => {
    routes["/v1/auth/code"] = () => json(200, { next: "username", flowId: "f-2" });
    routes["/v1/accounts/signup/username"] = noContent;
    routes["/v1/accounts/signup/complete"] = () =>
      json(200, { session: { accessToken: "a", refreshToken: "r" }, user: { id: "u1", username: "alice" } });
    fireEvent.change(screen.getByLabelText("Code"), { target: { value: "123456" } });
    await eventually(() => screen.getByRole("heading", { name: "Choose a username" }));
    fireEvent.change(screen.getByLabelText("Username"), { target: { value: "alice" } });
    fireEvent.click(screen.getByRole("button", { name: "Continue" }));
    return "Your recovery key";
  };

  // A slow check finds the session the finish just stored: the card still leads to its own next step.
  it.each([
    ["a sign-in by code", signIn],
    ["a sign-up", signUp],
  ])("a check answered after %s began leaves the card on its step", async (_, finish) => {
    let answerCheck = () => undefined as void;
    routes["/v1/accounts/me"] = () =>
      new Promise<Response>((resolve) => {
        answerCheck = () => resolve(json(200, { id: "u1", username: "alice" }));
      });
    await toCodeStep();
    const next = await finish();
    await eventually(() => screen.getByRole("heading", { name: next }));
    expect(vaults.created.map(([userId]) => userId)).toEqual(["u1"]);
    answerCheck();
    await advance(1000);
    expect(navigation.replacePage).not.toHaveBeenCalled();
    expect(screen.getByRole("heading", { name: next })).not.toBeNull();
  });
});
