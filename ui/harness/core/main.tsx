// A test-only page with the core loader, the device operations and the vault, for the browser
// tests and the device-operation benchmark to drive through `window.velmorHarness`.
import * as core from "../../src/core";
import * as vault from "../../src/vault";
import { mountPage } from "../../src/layout/mountPage";

export interface CoreHarness {
  core: typeof core;
  vault: typeof vault;
}

declare global {
  interface Window {
    velmorHarness?: CoreHarness;
  }
}

window.velmorHarness = { core, vault };

mountPage(<p>Core harness</p>);
