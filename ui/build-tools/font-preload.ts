// Preloads the text face's Latin file on every built page, so the first text is laid out in it while
// the page's script still loads, not in fallback faces first and again once the font arrives.
import type { HtmlTagDescriptor, Plugin } from "vite";

const PRELOADED = /^assets\/inter-latin-wght-normal-[\w-]+\.woff2$/;

/** The preload tag of the bundle's text face file, if it has one. */
export function fontPreloadTags(files: readonly string[]): HtmlTagDescriptor[] {
  const file = files.find((name) => PRELOADED.test(name));
  if (!file) return [];
  return [{ tag: "link", attrs: { rel: "preload", href: `/${file}`, as: "font", type: "font/woff2", crossorigin: true }, injectTo: "head" }];
}

export function fontPreload(): Plugin {
  return {
    name: "velmor-font-preload",
    transformIndexHtml: {
      order: "post",
      handler: (_html, { bundle }) => (bundle ? fontPreloadTags(Object.keys(bundle)) : []),
    },
  };
}
