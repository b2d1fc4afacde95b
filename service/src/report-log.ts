// The reports users have made about other users and their emoji packs, in the order they came in.
import { randomUUID } from "node:crypto";

export const REPORT_REASONS = ["spam", "abuse", "impersonation", "illegal", "other"] as const;
export type ReportReason = (typeof REPORT_REASONS)[number];

export interface Report {
  id: string;
  /** The reporting identity (a user id, or a persona id). */
  reporterId: string;
  userId: string;
  reason: ReportReason;
  block: boolean;
  message?: string;
  packId?: string;
  createdAt: number;
}

export class ReportLog {
  private readonly reports: Report[] = [];

  clear(): void {
    this.reports.length = 0;
  }

  add(report: Omit<Report, "id">): Report {
    const recorded = { id: randomUUID(), ...report };
    this.reports.push(recorded);
    return recorded;
  }

  all(): Report[] {
    return this.reports.map((report) => ({ ...report }));
  }
}
