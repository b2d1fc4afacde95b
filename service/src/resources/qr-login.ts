// "/v1/auth/qr/...": a new device's QR login, and its approval from a signed-in device.
import { authenticate } from "../auth.ts";
import { atStep, finalStep, qrFlow } from "../flow-steps.ts";
import { noContent, objectBody, ok, ServiceError, type Router } from "../http.ts";
import { requireConfirmed } from "../session-access.ts";
import { bytesOfLength, deviceField, qrTokenField } from "../sign-in-fields.ts";
import type { Store } from "../store.ts";
import { redeemProofOfWork } from "./proof-of-work.ts";

export const QR_KEY_BYTES = 60;

const codeGone = () => new ServiceError(404, "approval_gone", "This login code has expired. Ask for a new one.");

export function addQrLoginRoutes(router: Router, store: Store): void {
  router.add("POST", "/v1/auth/qr/start", (request) => {
    const body = objectBody(request);
    const device = deviceField(body.device);
    redeemProofOfWork(store, body.pow, "qr");
    const { flow, qrToken } = store.signIns.startQr(device, store.now());
    return ok({ flowId: flow.id, qrToken });
  });

  router.add("POST", "/v1/auth/qr/refresh", (request) => {
    const flow = atStep(qrFlow(store, objectBody(request).flowId), ["waiting"]);
    return ok({ qrToken: store.signIns.newQrToken(flow, store.now()) });
  });

  router.add("POST", "/v1/auth/qr/status", (request) => {
    const flow = qrFlow(store, objectBody(request).flowId);
    return ok(flow.step === "waiting" ? { status: "waiting" } : { status: "approved", next: flow.step });
  });

  router.add("POST", "/v1/auth/qr/peek", (request) => {
    authenticate(request, store);
    const flow = store.signIns.qrFlowOfToken(qrTokenField(objectBody(request).qrToken), store.now());
    if (!flow) throw codeGone();
    return ok({ deviceName: flow.device.name, platform: flow.device.platform });
  });

  router.add("POST", "/v1/auth/qr/approve", (request) => {
    const caller = authenticate(request, store);
    requireConfirmed(caller);
    const body = objectBody(request);
    const qrToken = qrTokenField(body.qrToken);
    const key = body.key === undefined ? undefined : bytesOfLength(body.key, "key", QR_KEY_BYTES);
    const flow = store.signIns.qrFlowOfToken(qrToken, store.now());
    if (!flow) throw codeGone();
    flow.accountId = caller.account.id;
    flow.approved = true;
    if (key) flow.qrKey = key;
    delete flow.tokenDigest;
    flow.step = finalStep(store, caller.account.id);
    return noContent();
  });
}
