// The people section against the local service.
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { useLocalService } from "../../test/local-service";
import { PeoplePane } from "./PeoplePane";

describe("PeoplePane", () => {
  const local = useLocalService();


  const section = (name: string) => within(screen.getByRole("region", { name }));

  it("lists connections and blocked users, and reads both again after removing or unblocking", async () => {
    const [bob, cleo, dora] = [await local.service.account("bob"), await local.service.account("cleo"), await local.service.account("dora")];
    const alice = await local.service.signIn("alice", local.shell);
    await local.service.call("POST", "/test/contacts", { userId: alice.userId, otherId: bob.userId });
    await local.service.call("POST", "/test/contacts", { userId: alice.userId, otherId: cleo.userId });
    await local.service.call("POST", "/test/blocks", { userId: alice.userId, blockedId: dora.userId });
    render(<PeoplePane />);
    await screen.findByText("@bob");
    expect(section("Connections").getAllByRole("listitem").map((row) => row.textContent)).toEqual(["@bobRemove", "@cleoRemove"]);
    expect(section("Blocked").getByRole("listitem").textContent).toBe("@doraUnblock");

    await act(async () => fireEvent.click(section("Connections").getAllByRole("button", { name: "Remove" })[0]!));
    await waitFor(() => expect(screen.queryByText("@bob")).toBeNull());
    expect(section("Connections").getAllByRole("listitem").map((row) => row.textContent)).toEqual(["@cleoRemove"]);
    await act(async () => fireEvent.click(section("Blocked").getByRole("button", { name: "Unblock" })));
    expect(await section("Blocked").findByText("No one.")).toBeTruthy();
    expect(local.service.sent.filter((request) => request.method === "DELETE").map((request) => request.path)).toEqual([
      `/v1/contacts/${bob.userId}`,
      `/v1/blocks/${dora.userId}`,
    ]);
  });

  it("shows the empty lists, and a failed action's text", async () => {
    const bob = await local.service.account("bob");
    const alice = await local.service.signIn("alice", local.shell);
    await local.service.call("POST", "/test/blocks", { userId: alice.userId, blockedId: bob.userId });
    render(<PeoplePane />);
    expect(await screen.findByText("None yet.")).toBeTruthy();
    await local.service.call("POST", "/test/reset");
    await local.service.signIn("alice", local.shell);
    await act(async () => fireEvent.click(section("Blocked").getByRole("button", { name: "Unblock" })));
    expect((await screen.findByRole("alert")).textContent).not.toBe("");
    expect(section("Blocked").getByText("@bob")).toBeTruthy();
  });
});
