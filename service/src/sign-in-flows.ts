// Sign-in flows by e-mail code and by QR, each expiring 10 minutes after its start, with the
// e-mail flows' approvals by number. A flow id is the new device's secret; it is replaced where the
// flow moves on, so an old id stops working.
import { randomInt, randomUUID } from "node:crypto";
import { normalEmail } from "./account-security.ts";
import { RateWindow } from "./rate-window.ts";
import { digestOf, matchesDigest, randomToken } from "./secrets.ts";
import type { DeviceInfo } from "./store.ts";

export const FLOW_MS = 10 * 60_000;
export const CODE_TRIES = 5;
const QR_TOKEN_MS = 2 * 60_000;

/** Where an e-mail flow stands: the step the new device may take next. */
export type FlowStep = "code" | "username" | "signup" | "totp" | "finish" | "new_password";

export interface Approval {
  id: string;
  status: "waiting" | "approved" | "denied";
  numberDigest: Buffer;
}

interface FlowBase {
  id: string;
  expires: number;
  device: DeviceInfo;
  /** The account signing in, once known. */
  accountId?: string;
  /** Approved from a signed-in device of the account. */
  approved: boolean;
}

export interface EmailFlow extends FlowBase {
  kind: "email";
  email: string;
  step: FlowStep;
  codeDigest?: Buffer;
  /** Wrong codes left at this step. */
  tries: number;
  approval?: Approval;
  /** The chosen user name of a sign-up. */
  username?: string;
}

export interface QrFlow extends FlowBase {
  kind: "qr";
  step: "waiting" | "finish" | "new_password";
  tokenDigest?: Buffer;
  tokenExpires: number;
  /** The approving device's QR transfer of the history key. */
  qrKey?: string;
}

export type Flow = EmailFlow | QrFlow;

/** A six-digit code with its leading zeros. */
export const newCode = () => String(randomInt(1_000_000)).padStart(6, "0");

export class SignInFlows {
  private readonly flows = new Map<string, Flow>();
  /** E-mail starts per address: 5 in 10 minutes. */
  readonly emailStarts = new RateWindow(5, 10 * 60_000);

  clear(): void {
    this.flows.clear();
    this.emailStarts.clear();
  }

  /** A new e-mail flow; the address's earlier flows that wait for a code end, so only the newest code works. */
  startEmail(email: string, device: DeviceInfo, accountId: string | undefined, now: number): EmailFlow {
    const address = normalEmail(email);
    for (const [id, flow] of this.flows) {
      if (flow.kind === "email" && flow.email === address && flow.step === "code") this.flows.delete(id);
    }
    const flow: EmailFlow = {
      kind: "email",
      id: randomToken(),
      expires: now + FLOW_MS,
      device,
      approved: false,
      email: address,
      step: "code",
      tries: CODE_TRIES,
      ...(accountId ? { accountId } : {}),
    };
    this.flows.set(flow.id, flow);
    return flow;
  }

  /** A new code for the flow: the earlier one stops working. */
  newCode(flow: EmailFlow): string {
    const code = newCode();
    flow.codeDigest = digestOf(code);
    return code;
  }

  /** Opens an approval by number for the flow's account; answers the number. */
  openApproval(flow: EmailFlow): number {
    const number = randomInt(10, 100);
    flow.approval = { id: randomUUID(), status: "waiting", numberDigest: digestOf(String(number)) };
    return number;
  }

  startQr(device: DeviceInfo, now: number): { flow: QrFlow; qrToken: string } {
    const flow: QrFlow = { kind: "qr", id: randomToken(), expires: now + FLOW_MS, device, approved: false, step: "waiting", tokenExpires: 0 };
    this.flows.set(flow.id, flow);
    return { flow, qrToken: this.newQrToken(flow, now) };
  }

  /** A new token for the QR flow: the earlier one stops working. */
  newQrToken(flow: QrFlow, now: number): string {
    const token = randomToken();
    flow.tokenDigest = digestOf(token);
    flow.tokenExpires = now + QR_TOKEN_MS;
    return token;
  }

  /** The live flow of the id. */
  get(id: string, now: number): Flow | undefined {
    const flow = this.flows.get(id);
    if (flow && flow.expires <= now) this.flows.delete(id);
    return flow && flow.expires > now ? flow : undefined;
  }

  /** Gives the flow a new id; the old one stops working. */
  renew(flow: Flow): string {
    this.flows.delete(flow.id);
    flow.id = randomToken();
    this.flows.set(flow.id, flow);
    return flow.id;
  }

  end(flow: Flow): void {
    this.flows.delete(flow.id);
  }

  /** The waiting QR flow whose current token this is. */
  qrFlowOfToken(token: string, now: number): QrFlow | undefined {
    for (const flow of this.live(now)) {
      if (flow.kind !== "qr" || flow.step !== "waiting" || !flow.tokenDigest || flow.tokenExpires <= now) continue;
      if (matchesDigest(token, flow.tokenDigest)) return flow;
    }
    return undefined;
  }

  /** The live flow that holds the approval, while the approval waits. */
  flowOfApproval(approvalId: string, now: number): EmailFlow | undefined {
    for (const flow of this.live(now)) {
      if (flow.kind === "email" && flow.step === "code" && flow.approval?.id === approvalId && flow.approval.status === "waiting") return flow;
    }
    return undefined;
  }

  /** The account's flows whose approval waits for a number. */
  waitingApprovals(accountId: string, now: number): EmailFlow[] {
    return this.live(now).filter(
      (flow): flow is EmailFlow =>
        flow.kind === "email" && flow.accountId === accountId && flow.step === "code" && flow.approval?.status === "waiting",
    );
  }

  private live(now: number): Flow[] {
    return [...this.flows.values()].filter((flow) => flow.expires > now);
  }
}
