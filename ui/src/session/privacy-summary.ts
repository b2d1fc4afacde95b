// The privacy summary the messaging engine reads, loaded once per page life.
import { apiClient } from "../api/client";
import { expectData } from "../api/expect-data";
import { withSession } from "./with-session";

export interface PrivacySummary {
  readReceipts: boolean;
  typingIndicators: boolean;
  forwards: "everyone" | "connections" | "nobody";
}

const DEFAULTS: PrivacySummary = { readReceipts: false, typingIndicators: false, forwards: "nobody" };

let kept: PrivacySummary | undefined;

export async function loadPrivacySummary(): Promise<PrivacySummary> {
  if (kept) return kept;
  const settings = await withSession(() => expectData(apiClient().GET("/v1/privacy")));
  const forwards: unknown = settings.forwards;
  kept = {
    readReceipts: settings.readReceipts === true,
    typingIndicators: settings.typingIndicators === true,
    forwards: forwards === "everyone" || forwards === "connections" ? forwards : "nobody",
  };
  return kept;
}

export function privacySummary(): PrivacySummary {
  return kept ?? { ...DEFAULTS };
}

export function reloadPrivacySummary(): Promise<PrivacySummary> {
  kept = undefined;
  return loadPrivacySummary();
}
