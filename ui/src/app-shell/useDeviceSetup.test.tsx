import { renderHook, waitFor } from "@testing-library/react";
import { describe, expect, test, vi } from "vitest";
import { DeviceKeysLost } from "../core";
import { setupFailureText, useDeviceSetup, type DeviceSetupSteps } from "./useDeviceSetup";
import type { Me } from "./useAccountStart";

const ME: Me = { id: "user-1", username: "ann", hasPassword: false, confirmed: true };

function steps(fields: Partial<DeviceSetupSteps> = {}): DeviceSetupSteps {
  return {
    setUpDevice: vi.fn(async () => ({ deviceId: "device-1" })),
    loadNotificationPrefs: vi.fn(async () => undefined),
    ownName: vi.fn(async () => "Ann"),
    ...fields,
  };
}

describe("device set-up", () => {
  test.each([
    { name: "a confirmed session with a name", me: ME, ownName: async () => "Ann", expected: "ok", reads: true },
    { name: "a confirmed session without one", me: ME, ownName: async () => "  ", expected: "needed", reads: true },
    { name: "an own profile that cannot be read", me: ME, ownName: () => Promise.reject(new Error("offline")), expected: "ok", reads: true },
    { name: "an unconfirmed session, which reads no profile", me: { ...ME, confirmed: false }, ownName: async () => "", expected: "ok", reads: false },
  ])("$name: name $expected", async ({ me, ownName, expected, reads }) => {
    const given = steps({ ownName: vi.fn(ownName) });
    const { result } = renderHook(() => useDeviceSetup(me, vi.fn(), given));
    await waitFor(() => expect(result.current.device).toBe("ready"));
    expect(result.current).toMatchObject({ deviceId: "device-1", name: expected });
    expect(given.ownName).toHaveBeenCalledTimes(reads ? 1 : 0);
    expect(given.loadNotificationPrefs).toHaveBeenCalledTimes(1);
  });

  test("lost device keys tell the page; any other failure is logged and fails the set-up", async () => {
    const lost = vi.fn();
    const first = renderHook(() => useDeviceSetup(ME, lost, steps({ setUpDevice: () => Promise.reject(new DeviceKeysLost()) })));
    await waitFor(() => expect(lost).toHaveBeenCalledTimes(1));
    expect(first.result.current.device).toBe("loading");

    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const failing = steps({ setUpDevice: () => Promise.reject(new TypeError("core missing")) });
    const second = renderHook(() => useDeviceSetup(ME, lost, failing));
    await waitFor(() => expect(second.result.current.device).toBe("failed"));
    expect(logged).toHaveBeenCalledWith("encryption setup failed:", "TypeError: core missing");
    expect(lost).toHaveBeenCalledTimes(1);
    expect(setupFailureText("plain")).toBe("plain");
  });

  test("runs again for each new `me` (after an unlock), and a saved name moves on to the shell", async () => {
    const given = steps({ ownName: vi.fn(async () => "") });
    const { result, rerender } = renderHook(({ me }) => useDeviceSetup(me, vi.fn(), given), { initialProps: { me: ME } });
    await waitFor(() => expect(result.current.name).toBe("needed"));
    result.current.nameSaved();
    await waitFor(() => expect(result.current.name).toBe("ok"));
    rerender({ me: { ...ME } });
    await waitFor(() => expect(given.setUpDevice).toHaveBeenCalledTimes(2));
    await waitFor(() => expect(result.current.name).toBe("needed"));
  });
});
