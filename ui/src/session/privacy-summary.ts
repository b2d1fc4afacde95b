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
/** The load under way or done; callers meanwhile share it. A failed load is forgotten. */
let loading: Promise<PrivacySummary> | undefined;

export function loadPrivacySummary(): Promise<PrivacySummary> {
  if (loading) return loading;
  const load = withSession(() => expectData(apiClient().GET("/v1/privacy"))).then((settings) => {
    const forwards: unknown = settings.forwards;
    const summary: PrivacySummary = {
      readReceipts: settings.readReceipts === true,
      typingIndicators: settings.typingIndicators === true,
      forwards: forwards === "everyone" || forwards === "connections" ? forwards : "nobody",
    };
    if (loading === load) kept = summary;
    return summary;
  });
  loading = load;
  load.catch(() => {
    if (loading === load) loading = undefined;
  });
  return load;
}

export function privacySummary(): PrivacySummary {
  return kept ?? { ...DEFAULTS };
}

export function reloadPrivacySummary(): Promise<PrivacySummary> {
  kept = undefined;
  loading = undefined;
  return loadPrivacySummary();
}
