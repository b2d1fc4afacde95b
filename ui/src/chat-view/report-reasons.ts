// Why a user can be reported, and the body of a report.
import { textTable } from "../i18n";

export const MAX_REPORT_MESSAGE_CHARS = 500;

const LABELS = textTable({
  spam: "Spam",
  abuse: "Abuse",
  impersonation: "Pretending to be someone",
  illegal: "Illegal",
  other: "Other",
});

export type ReportReason = keyof typeof LABELS;

export const REPORT_REASONS = (Object.keys(LABELS) as ReportReason[]).map((value) => ({ value, label: LABELS[value] }));

export interface ReportBody {
  userId: string;
  reason: ReportReason;
  block: boolean;
  message?: string;
}

/** The report as sent: the message trimmed, cut to 500 characters, and left out when empty. */
export function reportBody(userId: string, reason: ReportReason, block: boolean, typed: string): ReportBody {
  const message = typed.trim().slice(0, MAX_REPORT_MESSAGE_CHARS);
  return message === "" ? { userId, reason, block } : { userId, reason, block, message };
}
