import { describe, expect, it } from "vitest";
import { findLinks, linkWarnings, LINK_WARNINGS } from ".";

const found = (text: string) => findLinks(text).map(({ start, end, href }) => ({ text: text.slice(start, end), href }));

describe("findLinks", () => {
  it.each([
    ["see https://example.com/a).", [{ text: "https://example.com/a", href: "https://example.com/a" }]],
    ["(https://en.wiki.test/Owl_(bird))", [{ text: "https://en.wiki.test/Owl_(bird", href: "https://en.wiki.test/Owl_(bird" }]],
    ["HTTPS://Example.COM/Path?x=1!", [{ text: "HTTPS://Example.COM/Path?x=1", href: "https://example.com/Path?x=1" }]],
    ["write mailto:ann@mail.test, please", [{ text: "mailto:ann@mail.test", href: "mailto:ann@mail.test" }]],
    ['<a href="http://a.test/x">', [{ text: "http://a.test/x", href: "http://a.test/x" }]],
    ["two: https://a.test and http://b.test/;", [
      { text: "https://a.test", href: "https://a.test/" },
      { text: "http://b.test/", href: "http://b.test/" },
    ]],
    ["`https://c.test`", [{ text: "https://c.test", href: "https://c.test/" }]],
    ["https://example.com/\u202Egnp.exe", [{ text: "https://example.com/\u202Egnp.exe", href: "https://example.com/%E2%80%AEgnp.exe" }]],
  ])("%j", (text, links) => {
    expect(found(text)).toEqual(links);
  });

  it.each([
    "ftp://files.test/x",
    "javascript:alert(1)",
    "data:text/html,<script>alert(1)</script>",
    "file:///etc/passwd",
    "tarnwick://alice",
    "velmor://app.invalid/",
    "xhttps://glued.test",
    "https://",
    "http://[bad",
    "mailto:",
  ])("leaves %j as plain text", (text) => {
    expect(findLinks(text)).toEqual([]);
  });
});

describe("linkWarnings", () => {
  it.each([
    ["https://example.com/x", "example.com", []],
    ["http://example.com/", "example.com", [LINK_WARNINGS.http]],
    ["http://user:pw@bank.test/", "bank.test", [LINK_WARNINGS.http, LINK_WARNINGS.hiddenName]],
    ["https://bank.test@evil.test/", "evil.test", [LINK_WARNINGS.hiddenName]],
    ["https://xn--pple-43d.com/", "xn--pple-43d.com", [LINK_WARNINGS.lookAlike]],
    ["https://аpple.com/", "xn--pple-43d.com", [LINK_WARNINGS.lookAlike]],
    ["https://shop.XN--80ak6aa92e.test/", "shop.xn--80ak6aa92e.test", [LINK_WARNINGS.lookAlike]],
    ["mailto:ann@mail.test", "mail.test", []],
    ["mailto:ann@box@mail.test", "box@mail.test", []],
    ["mailto:nobody", "", []],
  ])("%s: host %j", (href, host, warnings) => {
    expect(linkWarnings(href)).toEqual({ href: new URL(href).href, host, warnings });
  });

  it.each(["javascript:alert(1)", "not a url", "data:,x", "tarnwick://alice"])("has nothing for %j", (href) => {
    expect(linkWarnings(href)).toBeUndefined();
  });
});
