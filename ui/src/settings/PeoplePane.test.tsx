// The people section against the local service.
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { startLocalService, type LocalService } from "../../test/local-service";
import { installFakeShell, type FakeShell } from "../session/testing/fake-shell";
import { PeoplePane } from "./PeoplePane";

describe("PeoplePane", () => {
  let service: LocalService;
  let shell: FakeShell;

  beforeAll(async () => {
    service = await startLocalService();
    shell = await installFakeShell();
  });
  afterAll(() => service.close());

  beforeEach(async () => {
    await service.call("POST", "/test/reset");
    service.route(shell);
  });

  const section = (name: string) => within(screen.getByRole("region", { name }));

  it("lists connections and blocked users, and reads both again after removing or unblocking", async () => {
    const [bob, cleo, dora] = [await service.account("bob"), await service.account("cleo"), await service.account("dora")];
    const alice = await service.signIn("alice", shell);
    await service.call("POST", "/test/contacts", { userId: alice.userId, otherId: bob.userId });
    await service.call("POST", "/test/contacts", { userId: alice.userId, otherId: cleo.userId });
    await service.call("POST", "/test/blocks", { userId: alice.userId, blockedId: dora.userId });
    render(<PeoplePane />);
    await screen.findByText("@bob");
    expect(section("Connections").getAllByRole("listitem").map((row) => row.textContent)).toEqual(["@bobRemove", "@cleoRemove"]);
    expect(section("Blocked").getByRole("listitem").textContent).toBe("@doraUnblock");

    await act(async () => fireEvent.click(section("Connections").getAllByRole("button", { name: "Remove" })[0]!));
    await waitFor(() => expect(screen.queryByText("@bob")).toBeNull());
    expect(section("Connections").getAllByRole("listitem").map((row) => row.textContent)).toEqual(["@cleoRemove"]);
    await act(async () => fireEvent.click(section("Blocked").getByRole("button", { name: "Unblock" })));
    expect(await section("Blocked").findByText("No one.")).toBeTruthy();
    expect(service.sent.filter((request) => request.method === "DELETE").map((request) => request.path)).toEqual([
      `/v1/contacts/${bob.userId}`,
      `/v1/blocks/${dora.userId}`,
    ]);
  });

  it("shows the empty lists, and a failed action's text", async () => {
    const bob = await service.account("bob");
    const alice = await service.signIn("alice", shell);
    await service.call("POST", "/test/blocks", { userId: alice.userId, blockedId: bob.userId });
    render(<PeoplePane />);
    expect(await screen.findByText("None yet.")).toBeTruthy();
    await service.call("POST", "/test/reset");
    await service.signIn("alice", shell);
    await act(async () => fireEvent.click(section("Blocked").getByRole("button", { name: "Unblock" })));
    expect((await screen.findByRole("alert")).textContent).not.toBe("");
    expect(section("Blocked").getByText("@bob")).toBeTruthy();
  });
});
