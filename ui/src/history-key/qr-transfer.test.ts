import { expect, it } from "vitest";
import { newHistoryKey } from "./history-key";
import { newQrSecret, openQrKey, sealForQr } from "./qr-transfer";

it("opens only with the same secret, the same user id and 60 bytes", async () => {
  const historyKey = newHistoryKey();
  const secret = newQrSecret();
  const sealed = await sealForQr(historyKey, secret, "user-1");
  expect(sealed).toHaveLength(60);
  expect(await openQrKey(sealed, secret, "user-1")).toEqual(historyKey);
  expect(await openQrKey(sealed, secret, "user-2")).toBeNull();
  expect(await openQrKey(sealed, newQrSecret(), "user-1")).toBeNull();
  expect(await openQrKey(sealed.slice(0, 59), secret, "user-1")).toBeNull();
  expect(await openQrKey(Uint8Array.of(...sealed, 0), secret, "user-1")).toBeNull();
});
