// Starts the local service:
//   tsx src/main.ts --cert PEM --key PEM [--host 127.0.0.1] [--port 8443] [--pages DIR]
//                   [--web-host HOST] [--emoji-images DIR] [--updates DIR] [--test-controls]
import { readFileSync } from "node:fs";
import { parseArgs } from "node:util";
import { EmojiImages } from "./emoji-images.ts";
import { Pages } from "./pages.ts";
import { startService } from "./server.ts";

const { values } = parseArgs({
  options: {
    host: { type: "string", default: "127.0.0.1" },
    port: { type: "string", default: "8443" },
    cert: { type: "string" },
    key: { type: "string" },
    pages: { type: "string" },
    "web-host": { type: "string", default: "localhost:8443" },
    "emoji-images": { type: "string" },
    updates: { type: "string" },
    "test-controls": { type: "boolean", default: false },
  },
  strict: true,
});

if (!values.cert || !values.key) {
  console.error("local service: --cert and --key are required (the development server certificate)");
  process.exit(2);
}

const service = await startService({
  host: values.host,
  port: Number.parseInt(values.port, 10),
  tls: { cert: readFileSync(values.cert, "utf8"), key: readFileSync(values.key, "utf8") },
  testControls: values["test-controls"],
  ...(values.pages ? { pages: new Pages(values.pages, values["web-host"]) } : {}),
  ...(values["emoji-images"] ? { emojiImages: new EmojiImages(values["emoji-images"]) } : {}),
  ...(values.updates ? { updatesDir: values.updates } : {}),
});

console.log(`local service: listening on ${service.url}${values["test-controls"] ? " with test controls" : ""}`);
console.log("local service: all data is kept in memory only; a restart loses it");

for (const signal of ["SIGINT", "SIGTERM"] as const) {
  process.on(signal, () => {
    service.close().finally(() => process.exit(0));
  });
}
