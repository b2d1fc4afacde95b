// The folder the browser tests write their screenshots to: VELMOR_UI_SCREENSHOTS (ctest names the build
// tree's ui-screenshots/), made when first named.
import { mkdirSync } from "node:fs";
import { resolve } from "node:path";

export const SHOTS = resolve(process.env.VELMOR_UI_SCREENSHOTS ?? "../build/ui-screenshots");
mkdirSync(SHOTS, { recursive: true });
