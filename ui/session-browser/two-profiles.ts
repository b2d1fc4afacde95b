// Two users' browsers on the pages of a built directory, against a local service of their own.
import { expect } from "vitest";
import { openProfile, type Profile } from "../browser/browser-profile";
import { servePages, type PageServer } from "../browser/page-server";
import { startTestService, type TestService } from "./local-service";

export interface TwoProfiles {
  service: TestService;
  pages: PageServer;
  first: Profile;
  second: Profile;
  close(): Promise<void>;
}

export async function startTwoProfiles(dist: string): Promise<TwoProfiles> {
  const service = await startTestService();
  const pages = await servePages(dist);
  const [first, second] = await Promise.all([openProfile(service.shellOptions()), openProfile(service.shellOptions())]);
  return {
    service,
    pages,
    first,
    second,
    async close() {
      await Promise.all([first.browser.close(), second.browser.close()]);
      await pages.close();
      await service.running.close();
    },
  };
}

/** Fails on any policy violation or page error the profiles met since the last check, and forgets them. */
export function expectCleanPages(...profiles: Profile[]): void {
  for (const profile of profiles) {
    expect(profile.watch.violations).toEqual([]);
    expect(profile.watch.errors).toEqual([]);
    profile.watch.clear();
  }
}
