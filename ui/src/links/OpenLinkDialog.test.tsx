import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setTransport } from "../shell/transport";
import { FakeTransport } from "../shell/testing/fake-transport";
import { OpenLinkDialog, useOpenLink } from ".";

let shell: FakeTransport;
beforeEach(() => {
  shell = new FakeTransport().on("plugin:opener|open_url", () => null);
  setTransport(shell);
});
afterEach(() => setTransport(null));

function Asker({ href }: { href: string }) {
  const link = useOpenLink();
  return (
    <>
      <button onClick={() => link.ask(href)}>ask</button>
      {link.dialog}
    </>
  );
}

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));
const opened = () => shell.calls.filter((call) => call.command === "plugin:opener|open_url").map((call) => call.args.url);

describe("the open-link confirmation", () => {
  it("names the host and every warning in order, in the danger tone", () => {
    render(<Asker href="http://bank.test@XN--pple-43d.com/login" />);
    fireEvent.click(screen.getByText("ask"));
    const dialog = screen.getByRole("dialog", { name: "Open this link?" });
    expect(dialog.querySelector(".tw-dialog-target")?.textContent).toBe("http://bank.test@xn--pple-43d.com/login");
    expect(dialog.querySelector(".tw-dialog-target [dir=ltr]")).not.toBeNull();
    expect(dialog.querySelector("strong")?.textContent).toBe("xn--pple-43d.com");
    expect([...dialog.querySelectorAll(".tw-link-warning")].map((line) => line.textContent)).toEqual([
      "This link isn’t encrypted (http).",
      "This address uses unusual letters that can imitate another site.",
      "This address hides a name before “@”; the real site is shown below.",
    ]);
    expect(screen.getByRole("button", { name: "Open" }).className).toContain("tw-btn-danger");
  });

  it("opens nothing on Cancel", async () => {
    render(<Asker href="https://a.test/" />);
    fireEvent.click(screen.getByText("ask"));
    expect(screen.getByRole("button", { name: "Open" }).className).toContain("tw-btn-primary");
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    await settle();
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(opened()).toEqual([]);
  });

  it("hands the normalised address to the opener once on Open, and closes", async () => {
    render(<Asker href="HTTPS://Example.TEST/a b" />);
    fireEvent.click(screen.getByText("ask"));
    fireEvent.click(screen.getByRole("button", { name: "Open" }));
    await vi.waitFor(() => expect(opened()).toEqual(["https://example.test/a%20b"]));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("ignores a failing opener", async () => {
    shell.on("plugin:opener|open_url", () => {
      throw "no opener";
    });
    render(<Asker href="https://a.test/" />);
    fireEvent.click(screen.getByText("ask"));
    fireEvent.click(screen.getByRole("button", { name: "Open" }));
    await vi.waitFor(() => expect(opened()).toEqual(["https://a.test/"]));
    await settle();
  });

  it.each(["javascript:alert(1)", "tarnwick://alice", "file:///etc/passwd"])("shows nothing for %j", (href) => {
    render(<OpenLinkDialog href={href} onClose={() => undefined} />);
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
