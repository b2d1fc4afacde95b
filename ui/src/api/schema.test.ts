// The service API's types are generated from its OpenAPI description (scripts/api-types.sh); the
// checked-in file must match the description.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import openapiTS, { astToString } from "openapi-typescript";
import { expect, test } from "vitest";

const root = resolve(__dirname, "../../..");

test("docs/api/schema.d.ts is generated from docs/api/openapi.yaml", async () => {
  const ast = await openapiTS(new URL(`file://${root}/docs/api/openapi.yaml`));
  const generated = astToString(ast);
  const committed = readFileSync(`${root}/docs/api/schema.d.ts`, "utf8");
  const body = (text: string) => text.slice(text.indexOf("export interface paths"));
  expect(body(committed)).toBe(body(generated));
});
