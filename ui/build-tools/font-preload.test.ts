import { expect, it } from "vitest";
import { fontPreloadTags } from "./font-preload";

it.each([
  ["the Latin file among the others", ["assets/inter-cyrillic-wght-normal-A1.woff2", "assets/inter-latin-wght-normal-B-_oQOMI.woff2", "assets/inter-latin-ext-wght-normal-C2.woff2"], "/assets/inter-latin-wght-normal-B-_oQOMI.woff2"],
  ["no text face in the bundle", ["assets/index-X.js", "assets/jetbrains-mono-latin-wght-normal-D3.woff2"], null],
  ["the extended Latin file alone", ["assets/inter-latin-ext-wght-normal-C2.woff2"], null],
])("preloads %s", (_case, files, href) => {
  const tags = fontPreloadTags(files);
  expect(tags.map((tag) => tag.attrs?.href ?? null)).toEqual(href ? [href] : []);
  if (href) expect(tags[0]!.attrs).toMatchObject({ rel: "preload", as: "font", type: "font/woff2", crossorigin: true });
});
