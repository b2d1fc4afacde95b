import { expect, it } from "vitest";
import { plainText } from ".";

it.each([
  ["**bold** and ||secret|| here", "bold and (spoiler) here"],
  ["> quoted line\n>\nreply", "quoted line reply"],
  ["`code` __under__ ~~gone~~ *it*", "code under gone it"],
  ["a ||x|y|| b", "a ||x|y|| b"],
  ["||spans\nlines||", "||spans lines||"],
  ["thumbs :f3_1f44d_1f3fb: up", "thumbs 👍🏻 up"],
  ["bad :f3_ffffffff: code", "bad ✨ code"],
  ["twice :f3_1f600__1f600: over", "twice ✨ over"],
  ["star :ss_star_gold: and :ssg_heart_rose:", "star ✨ and ✨"],
  ["custom :party_owl: stays", "custom :party_owl: stays"],
  ["  many\n\n\tspaces  ", "many spaces"],
  ["", ""],
])("%j → %j", (text, plain) => {
  expect(plainText(text)).toBe(plain);
});
