// Steps on the test-only settings page shared by the settings journeys.
import type { Page } from "playwright-core";
import type { SettingsHarness, ShownSettings } from "../harness/settings/main";
import { harnessRunner, type Client } from "../engine-browser/clients";

/** Runs `fn` with the settings harness; its source must stand alone. */
export const inSettings = harnessRunner<SettingsHarness>();

export async function showSettings(client: Client, props: ShownSettings): Promise<void> {
  await inSettings(client, (harness, shown: ShownSettings) => harness.show(shown), props);
  await client.page.locator(".tw-settings").waitFor();
}

export const section = (page: Page, name: string) => page.getByRole("region", { name, exact: true });
export const statusLine = (page: Page) => page.locator(".tw-settings-line");
