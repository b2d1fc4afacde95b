// "/test/...": what the tests of the chat info need beside the API: another device of a user, an
// account's month of joining, and the reports and blocks the service has recorded.
import { randomBytes } from "node:crypto";
import { bytesField, textField } from "../body-fields.ts";
import { badRequest, noContent, objectBody, ok, type Router } from "../http.ts";
import type { Store } from "../store.ts";

const SIGNATURE_KEY_BYTES = 32;
const JOIN_MONTH = /^[0-9]{4}-(0[1-9]|1[0-2])$/;

export function addTrustControls(router: Router, store: Store): void {
  const accountField = (value: unknown) => {
    if (typeof value !== "string" || !store.accounts.has(value)) throw badRequest("userId must be an account's user id.");
    return value;
  };

  router.add("POST", "/test/devices", (request) => {
    const body = objectBody(request);
    const userId = accountField(body.userId);
    const signatureKey = body.signatureKey === undefined ? randomBytes(SIGNATURE_KEY_BYTES) : bytesField(body.signatureKey, "signatureKey", 256);
    const { record } = store.startSession(userId);
    const registration = store.devices.register(record.id, userId, signatureKey, randomBytes(SIGNATURE_KEY_BYTES));
    if (!("device" in registration)) throw badRequest("The new session already has a device.");
    return ok({ deviceId: registration.device.id, signatureKey: signatureKey.toString("base64url") });
  });

  router.add("POST", "/test/join-month", (request) => {
    const body = objectBody(request);
    const month = textField(body.month, "month", 7);
    if (!JOIN_MONTH.test(month)) throw badRequest('month must be "YYYY-MM".');
    store.joinMonths.set(accountField(body.userId), month);
    return noContent();
  });

  router.add("GET", "/test/reports", () => ok({ reports: store.reports.all() }));

  router.add("GET", "/test/blocks", () => ok({ blocks: store.blocks.all() }));
}
