// The vector symbols: 50 shapes with their motion and search words, and 16 colour palettes.
import { textTable } from "../i18n";
import { SHAPE_PATHS } from "./shape-paths";

export type SymbolMotion = "twinkle" | "float" | "beat" | "flicker" | "pulse" | "spin" | "swing" | "bounce";

export interface SymbolShape {
  shape: string;
  motion: SymbolMotion;
  words: string;
  /** One filled path in a 24 × 24 view box (even-odd). */
  path: string;
  /** A detail drawn as a thin light stroke. */
  detail?: string;
}

const SHAPES: ReadonlyArray<[string, SymbolMotion, string]> = [
  ["star", "twinkle", "star"],
  ["softstar", "spin", "star round chubby"],
  ["star4", "twinkle", "star sparkle twinkle four"],
  ["star6", "spin", "star six hexagram"],
  ["star8", "spin", "star burst eight"],
  ["burst", "spin", "burst badge seal sun pop"],
  ["northstar", "twinkle", "north star compass guiding"],
  ["sparkle", "twinkle", "sparkle sparkles shine magic"],
  ["sparkles", "twinkle", "sparkles shine magic stars"],
  ["shooting", "float", "shooting star wish comet"],
  ["crown", "float", "crown king queen royal"],
  ["tiara", "float", "tiara princess crown"],
  ["diamond", "pulse", "diamond gem jewel"],
  ["gem", "spin", "gem crystal hexagon jewel"],
  ["crystal", "float", "crystal shard quartz"],
  ["heart", "beat", "heart love"],
  ["hearts", "beat", "hearts love two"],
  ["sparkheart", "beat", "heart sparkle love shine"],
  ["flame", "flicker", "flame fire hot lit"],
  ["fireball", "flicker", "fireball fire blaze hot"],
  ["bolt", "pulse", "bolt lightning flash energy"],
  ["rocket", "float", "rocket launch space"],
  ["moon", "swing", "moon crescent night"],
  ["sun", "spin", "sun sunny shine day"],
  ["planet", "swing", "planet saturn space ring"],
  ["comet", "float", "comet meteor space"],
  ["orb", "pulse", "orb ball bubble sphere"],
  ["halo", "spin", "halo ring circle angel"],
  ["flower", "spin", "flower blossom bloom"],
  ["clover", "swing", "clover luck lucky"],
  ["snowflake", "spin", "snowflake snow ice winter cold"],
  ["drop", "bounce", "drop water droplet tear"],
  ["leaf", "swing", "leaf nature green"],
  ["note", "bounce", "music note song"],
  ["trophy", "float", "trophy cup winner win"],
  ["medal", "swing", "medal award winner first"],
  ["gift", "bounce", "gift present box surprise"],
  ["key", "swing", "key secret unlock"],
  ["infinity", "pulse", "infinity forever loop"],
  ["cloud", "float", "cloud sky weather"],
  ["bubble", "bounce", "bubble chat speech talk"],
  ["ghost", "float", "ghost boo spooky"],
  ["paw", "bounce", "paw pet cat dog"],
  ["cat", "swing", "cat kitty meow"],
  ["butterfly", "swing", "butterfly wings flutter"],
  ["wings", "float", "wings fly angel"],
  ["pyramid", "pulse", "pyramid triangle"],
  ["cube", "spin", "cube box block 3d"],
  ["gamepad", "bounce", "game gamer controller play"],
  ["headphones", "bounce", "headphones music listen"],
];

export const symbolShapes: readonly SymbolShape[] = SHAPES.map(([shape, motion, words]) => {
  const drawing = SHAPE_PATHS[shape];
  if (!drawing) throw new Error(`symbol shape ${shape} has no drawing`);
  return { shape, motion, words, path: drawing.path, ...(drawing.detail ? { detail: drawing.detail } : {}) };
});

export const SHAPE_BY_NAME: ReadonlyMap<string, SymbolShape> = new Map(symbolShapes.map((shape) => [shape.shape, shape]));

export const PALETTE_NAMES = textTable({
  gold: "Gold",
  silver: "Silver",
  rosegold: "Rose gold",
  mint: "Mint",
  sky: "Sky",
  ice: "Ice",
  violet: "Violet",
  galaxy: "Galaxy",
  coral: "Coral",
  amber: "Amber",
  teal: "Teal",
  fire: "Fire",
  rose: "Rose",
  lime: "Lime",
  neon: "Neon",
  rainbow: "Rainbow",
} as const);

export type PaletteColour = keyof typeof PALETTE_NAMES;

export interface SymbolPalette {
  colour: PaletteColour;
  /** Light, middle and dark gradient stops. */
  stops: readonly [string, string, string];
  glow: string;
  name: (typeof PALETTE_NAMES)[PaletteColour];
}

const PALETTES: ReadonlyArray<[PaletteColour, string, string, string, string]> = [
  ["gold", "#FFF1B0", "#FFC93D", "#D7860B", "#FFC93D"],
  ["silver", "#FFFFFF", "#D6DEE8", "#8C99AB", "#DCE6F2"],
  ["rosegold", "#FFE1D6", "#F2A28C", "#B86450", "#FFB39E"],
  ["mint", "#C8FFEA", "#3FE0A8", "#0E9B6E", "#3FE0A8"],
  ["sky", "#D6F0FF", "#5CB8FF", "#1F6FD1", "#5CB8FF"],
  ["ice", "#FFFFFF", "#9FF3FF", "#3AA9E0", "#8FEAFF"],
  ["violet", "#EEDDFF", "#A47CFF", "#5B2FC9", "#A47CFF"],
  ["galaxy", "#FF9EF5", "#8B5CFF", "#1F3FBF", "#B07CFF"],
  ["coral", "#FFD9CC", "#FF8763", "#D9442A", "#FF8763"],
  ["amber", "#FFE9B8", "#FFB23D", "#C96A06", "#FFB23D"],
  ["teal", "#C4FFF9", "#3FD6CC", "#0B827C", "#3FD6CC"],
  ["fire", "#FFF27A", "#FF8A1F", "#E3261B", "#FF7A1A"],
  ["rose", "#FFD6E7", "#FF73AA", "#C92A6B", "#FF73AA"],
  ["lime", "#F2FFB3", "#A6F03C", "#4E9E12", "#B4FF4A"],
  ["neon", "#B8FFF9", "#00F0FF", "#FF00E6", "#00E5FF"],
  ["rainbow", "#FF5E7E", "#FFD23F", "#3DDCF5", "#C77DFF"],
];

export const symbolPalettes: readonly SymbolPalette[] = PALETTES.map(([colour, light, middle, dark, glow]) => ({
  colour,
  stops: [light, middle, dark],
  glow,
  name: PALETTE_NAMES[colour],
}));

export const PALETTE_BY_COLOUR: ReadonlyMap<string, SymbolPalette> = new Map(symbolPalettes.map((palette) => [palette.colour, palette]));
