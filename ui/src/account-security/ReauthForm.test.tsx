import { act, fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "../api/api-error";
import { WrongPassword } from "../signin/opaque";

const api = vi.hoisted(() => ({
  password: vi.fn<(password: string) => Promise<string>>(),
  emailStart: vi.fn<(email: string) => Promise<string>>(),
  emailFinish: vi.fn<(flowId: string, code: string) => Promise<string>>(),
}));
vi.mock("./reauth", () => ({ reauthWithPassword: api.password, reauthEmailStart: api.emailStart, reauthEmailFinish: api.emailFinish }));

const { ReauthForm } = await import("./ReauthForm");

let onSubmit: ReturnType<typeof vi.fn<(token: string) => Promise<void>>>;

beforeEach(() => {
  api.password.mockReset().mockResolvedValue("token-p");
  api.emailStart.mockReset().mockResolvedValue("flow-1");
  api.emailFinish.mockReset().mockResolvedValue("token-e");
  onSubmit = vi.fn().mockResolvedValue(undefined);
});

function showForm(hasPassword: boolean, danger = true) {
  render(
    <ReauthForm action="Delete my account" danger={danger} hasPassword={hasPassword} onSubmit={onSubmit} onCancel={() => undefined}>
      <input aria-label="Extra" />
    </ReauthForm>,
  );
}

const submitButton = () => screen.getAllByRole("button").find((button) => button.getAttribute("type") === "submit") as HTMLButtonElement;

async function submit(label: string, value: string) {
  fireEvent.change(screen.getByLabelText(label), { target: { value } });
  await act(async () => {
    fireEvent.click(submitButton());
  });
}

describe("ReauthForm with a password", () => {
  it("hands the token to onSubmit, the extra fields above, a danger button", async () => {
    showForm(true);
    expect(screen.getByLabelText("Extra")).toBeTruthy();
    const field = screen.getByLabelText("Your password") as HTMLInputElement;
    expect([field.type, field.autocomplete, field.required]).toEqual(["password", "current-password", true]);
    expect(submitButton().className).toContain("tw-btn-danger");
    await submit("Your password", "correct horse");
    expect(api.password).toHaveBeenCalledWith("correct horse");
    expect(onSubmit).toHaveBeenCalledWith("token-p");
  });

  it.each([
    ["a wrong password", () => api.password.mockRejectedValue(new WrongPassword()), "The password is not correct."],
    ["a service refusal", () => api.password.mockRejectedValue(new ApiError({ status: 429, code: "x", message: "Too many tries." })), "Too many tries."],
    ["a throwing onSubmit", () => onSubmit.mockRejectedValue(new Error("The new passwords don’t match.")), "The new passwords don’t match."],
    ["a failure without a message", () => onSubmit.mockRejectedValue(new Error("")), "Something went wrong. Try again."],
  ])("shows %s and stays as it was", async (_case, arrange, text) => {
    arrange();
    showForm(true);
    await submit("Your password", "pw");
    expect(screen.getByRole("alert").textContent).toBe(text);
    expect((screen.getByLabelText("Your password") as HTMLInputElement).value).toBe("pw");
    expect(submitButton().disabled).toBe(false);
  });

  it("reads Checking… and is disabled while onSubmit runs", async () => {
    let finish = () => undefined as void;
    onSubmit.mockImplementation(() => new Promise<void>((resolve) => (finish = resolve)));
    showForm(true);
    await submit("Your password", "pw");
    expect(submitButton().textContent).toBe("Checking…");
    expect(submitButton().disabled).toBe(true);
    await act(async () => finish());
    expect(submitButton().textContent).toBe("Delete my account");
  });
});

describe("ReauthForm by e-mail", () => {
  it("sends a code first with a primary button, then hands over the code's token", async () => {
    showForm(false);
    expect(submitButton().textContent).toBe("Send code");
    expect(submitButton().className).toContain("tw-btn-primary");
    await submit("Your account’s email", "a@example.com");
    expect(api.emailStart).toHaveBeenCalledWith("a@example.com");
    expect(screen.getByRole("note").textContent).toContain("spam");
    expect(submitButton().textContent).toBe("Delete my account");
    expect(submitButton().className).toContain("tw-btn-danger");
    await submit("Code from the email", "123456");
    expect(api.emailFinish).toHaveBeenCalledWith("flow-1", "123456");
    expect(onSubmit).toHaveBeenCalledWith("token-e");
  });

  it("stays at the step that failed", async () => {
    api.emailStart.mockRejectedValueOnce(new ApiError({ status: 400, code: "x", message: "That is not your address." }));
    showForm(false, false);
    await submit("Your account’s email", "b@example.com");
    expect(screen.getByRole("alert").textContent).toBe("That is not your address.");
    expect(screen.getByLabelText("Your account’s email")).toBeTruthy();
    api.emailFinish.mockRejectedValueOnce(new ApiError({ status: 400, code: "x", message: "Wrong code." }));
    await submit("Your account’s email", "a@example.com");
    await submit("Code from the email", "1");
    expect(screen.getByRole("alert").textContent).toBe("Wrong code.");
    expect((screen.getByLabelText("Code from the email") as HTMLInputElement).value).toBe("1");
    expect(submitButton().className).toContain("tw-btn-primary");
  });
});
