// The account's privacy settings, read and written whole.
import type { components } from "../../../docs/api/schema";
import { mainIdentity } from "./identities";
import { call } from "./requests";

export type PrivacySettings = components["schemas"]["PrivacySettings"];
export type WholePrivacySettings = components["schemas"]["PrivacySettingsWhole"];

export function getPrivacy(): Promise<PrivacySettings> {
  return call(mainIdentity(), (api) => api.GET("/v1/privacy"));
}

export function putPrivacy(settings: WholePrivacySettings): Promise<PrivacySettings> {
  return call(mainIdentity(), (api) => api.PUT("/v1/privacy", { body: settings }));
}
