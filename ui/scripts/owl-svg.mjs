// Prints the owl of the LogoMark as a standalone SVG. Usage: node owl-svg.mjs [--background COLOUR --inset FRACTION]
// With a background the owl sits centred on a full-bleed square, scaled into (1 - 2 * inset) of its side.
import { readFileSync } from "node:fs";

const owl = JSON.parse(readFileSync(new URL("../src/kit/owl.json", import.meta.url), "utf8"));
const args = process.argv.slice(2);
const option = (name) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : undefined;
};
const background = option("--background");
const inset = Number(option("--inset") ?? "0");
const c = owl.colors;
const [minX, minY, width, height] = owl.viewBox.split(" ").map(Number);

const mark = [
  `<defs><linearGradient id="face" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="${c.faceTop}"/><stop offset="1" stop-color="${c.faceBottom}"/></linearGradient></defs>`,
  ...owl.ears.map((d) => `<path d="${d}" fill="${c.ear}" stroke="${c.ear}" stroke-width="24" stroke-linejoin="round"/>`),
  `<path d="${owl.face}" fill="url(#face)"/>`,
  `<circle cx="${owl.openEye.cx}" cy="${owl.openEye.cy}" r="${owl.openEye.r}" fill="${c.eye}"/>`,
  `<circle cx="${owl.glint.cx}" cy="${owl.glint.cy}" r="${owl.glint.r}" fill="${c.glint}"/>`,
  `<path d="${owl.closedEye}" fill="none" stroke="${c.eye}" stroke-width="26" stroke-linecap="round"/>`,
  `<path d="${owl.beak}" fill="${c.beak}"/>`,
].join("");

let svg;
if (background === undefined) {
  // Square canvas around the mark so that square icons keep its proportions.
  const side = Math.max(width, height);
  const x = minX - (side - width) / 2;
  const y = minY - (side - height) / 2;
  svg = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="${x} ${y} ${side} ${side}" width="${side}" height="${side}">${mark}</svg>`;
} else {
  const side = 1024;
  const scale = (side * (1 - 2 * inset)) / Math.max(width, height);
  const tx = (side - width * scale) / 2 - minX * scale;
  const ty = (side - height * scale) / 2 - minY * scale;
  svg = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${side} ${side}" width="${side}" height="${side}"><rect width="${side}" height="${side}" fill="${background}"/><g transform="translate(${tx} ${ty}) scale(${scale})">${mark}</g></svg>`;
}
process.stdout.write(svg + "\n");
