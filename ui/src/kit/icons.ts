// The outline icon set on a 24 x 24 grid, drawn with the current text colour.

export type IconPrimitive =
  | { kind: "path"; d: string }
  | { kind: "circle"; cx: number; cy: number; r: number }
  | { kind: "rect"; x: number; y: number; width: number; height: number; rx?: number };

const path = (d: string): IconPrimitive => ({ kind: "path", d });
const circle = (cx: number, cy: number, r: number): IconPrimitive => ({ kind: "circle", cx, cy, r });
const rect = (x: number, y: number, width: number, height: number, rx?: number): IconPrimitive =>
  rx === undefined ? { kind: "rect", x, y, width, height } : { kind: "rect", x, y, width, height, rx };

const SHIELD = "M12 3 5 6v5c0 4.5 3 8.3 7 10 4-1.7 7-5.5 7-10V6l-7-3Z";
const BELL = "M6 16v-5a6 6 0 0 1 12 0v5l1.5 2h-15Z";
const PIN = "M9 3h6l-1 6 3 3v2H7v-2l3-3ZM12 14v7";
const ARCHIVE_BOX = "M5 9v10a1 1 0 0 0 1 1h12a1 1 0 0 0 1-1V9";

export const ICONS = {
  lock: [rect(4, 10, 16, 11, 2.5), path("M8 10V7a4 4 0 0 1 8 0v3")],
  shield: [path(SHIELD)],
  shieldCheck: [path(SHIELD), path("m9 12 2 2 4-4")],
  search: [circle(11, 11, 6.5), path("m20 20-4.2-4.2")],
  plus: [path("M12 5v14M5 12h14")],
  paperclip: [path("m20 11.5-7.8 7.8a5 5 0 0 1-7.1-7.1l8.1-8.1a3.3 3.3 0 0 1 4.7 4.7l-8 8a1.7 1.7 0 0 1-2.4-2.4l7.3-7.3")],
  send: [path("M5 12h14M13 6l6 6-6 6")],
  download: [path("M12 4v11M7 10l5 5 5-5M5 20h14")],
  info: [circle(12, 12, 9), path("M12 11v5M12 8h.01")],
  timer: [circle(12, 13, 8), path("M12 9v4l2.5 2.5M9.5 2h5")],
  check: [path("m5 12 5 5L20 7")],
  checks: [path("m2 12.5 4 4L13 9M10 15.5l1 1L21 7")],
  external: [path("M14 4h6v6M20 4l-9 9M18 14v5a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V7a1 1 0 0 1 1-1h5")],
  more: [circle(5, 12, 1), circle(12, 12, 1), circle(19, 12, 1)],
  settings: [path("M4 7h10M18 7h2M4 17h4M12 17h8"), circle(16, 7, 2), circle(10, 17, 2)],
  user: [circle(12, 8, 4), path("M4 21a8 8 0 0 1 16 0")],
  users: [circle(9, 8, 3.5), path("M2.5 20a6.5 6.5 0 0 1 13 0M16 4.5a3.5 3.5 0 0 1 0 7M18 14.2a6.5 6.5 0 0 1 3.5 5.8")],
  key: [circle(8, 15, 4), path("m11 12 9-9M17 6l3 3M15 8l2 2")],
  devices: [rect(2, 4, 14, 10, 1.5), path("M6 18h6"), rect(17, 8, 5, 11, 1.2)],
  logout: [path("M9 4H6a2 2 0 0 0-2 2v12a2 2 0 0 0 2 2h3M15 8l4 4-4 4M19 12H9")],
  chevron: [path("m9 6 6 6-6 6")],
  bookmark: [path("M6 4h12v17l-6-4-6 4Z")],
  file: [path("M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8ZM14 3v5h5")],
  close: [path("M6 6l12 12M18 6 6 18")],
  palette: [
    path("M12 3a9 9 0 1 0 0 18c1 0 1.8-.8 1.8-1.7 0-.5-.2-.9-.5-1.2-.3-.3-.5-.7-.5-1.2 0-.9.8-1.7 1.8-1.7H17a4 4 0 0 0 4-4c0-4.4-4-8.2-9-8.2Z"),
    circle(7.5, 11, 1),
    circle(10, 7, 1),
    circle(14.5, 7, 1),
  ],
  bell: [path(BELL), path("M10 21h4")],
  storage: [path("M4 6c0-1.7 3.6-3 8-3s8 1.3 8 3-3.6 3-8 3-8-1.3-8-3ZM4 6v12c0 1.7 3.6 3 8 3s8-1.3 8-3V6M4 12c0 1.7 3.6 3 8 3s8-1.3 8-3")],
  muted: [path("M9 5.3A6 6 0 0 1 18 11v4M6 11v5l-1.5 2H17M10 21h4M3 3l18 18")],
  warning: [path("M12 3.5 2.5 20h19L12 3.5ZM12 10v4.5M12 17.5h.01")],
  back: [path("M19 12H5M11 6l-6 6 6 6")],
  copy: [rect(8, 8, 12, 12, 2), path("M16 8V6a2 2 0 0 0-2-2H6a2 2 0 0 0-2 2v8a2 2 0 0 0 2 2h2")],
  qr: [rect(3, 3, 7, 7, 1), rect(14, 3, 7, 7, 1), rect(3, 14, 7, 7, 1), path("M14 14h3v3M21 14v.01M14 21h.01M17.5 17.5H21V21h-3.5")],
  eye: [path("M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12Z"), circle(12, 12, 3)],
  device: [rect(6, 2, 12, 20, 2.5), path("M11 18h2")],
  phone: [path("M5 4h3.5l2 5-2.3 1.4a11 11 0 0 0 5.4 5.4l1.4-2.3 5 2V19a2 2 0 0 1-2 2A16 16 0 0 1 3 6a2 2 0 0 1 2-2Z")],
  mail: [rect(3, 5, 18, 14, 2), path("m3.5 6.5 8.5 6.5 8.5-6.5")],
  pin: [path(PIN)],
  unpin: [path(PIN), path("M3 3l18 18")],
  archive: [rect(3, 4, 18, 5, 1), path(`${ARCHIVE_BOX}M10 13h4`)],
  unarchive: [rect(3, 4, 18, 5, 1), path(`${ARCHIVE_BOX}M12 18v-6M9.5 14.5 12 12l2.5 2.5`)],
  trash: [path("M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13M10 11v6M14 11v6")],
  unread: [path("M20 12.5V17a2 2 0 0 1-2 2H9l-5 3V7a2 2 0 0 1 2-2h7.5"), circle(18.5, 5.5, 2.5)],
  read: [path("M4 7a2 2 0 0 1 2-2h12a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H9l-5 3Z"), path("m8.5 11.5 2.5 2.5 4.5-4.5")],
  bell2: [path(BELL), path("M10 21h4M3 8.5A9 9 0 0 1 5.5 4M21 8.5A9 9 0 0 0 18.5 4")],
  smile: [circle(12, 12, 9), path("M8.5 14.5a4.5 4.5 0 0 0 7 0M9 9.5h.01M15 9.5h.01")],
  image: [rect(3, 4, 18, 16, 2), circle(9, 9.5, 1.8), path("m21 16-5-5-9 9")],
  arrowDown: [path("M12 5v14M6 13l6 6 6-6")],
  pencil: [path("M4 20h4L19 9a2.8 2.8 0 0 0-4-4L4 16ZM13.5 6.5l4 4")],
  camera: [path("M4 8a2 2 0 0 1 2-2h2l1.5-2h5L16 6h2a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2Z"), circle(12, 13, 3.5)],
  eyeOff: [path("M10.6 5.1A10 10 0 0 1 12 5c6.4 0 10 7 10 7a17 17 0 0 1-3 3.8M6.6 6.6C3.8 8.4 2 12 2 12s3.6 7 10 7a9.7 9.7 0 0 0 5.4-1.6M9.9 9.9a3 3 0 0 0 4.2 4.2M3 3l18 18")],
  clock: [circle(12, 12, 9), path("M12 7v5l3 2")],
  briefcase: [rect(3, 7, 18, 13, 2), path("M9 7V5a1 1 0 0 1 1-1h4a1 1 0 0 1 1 1v2M3 13h18")],
  mask: [path("M3 7c3-1.5 6-2 9-2s6 .5 9 2c0 6-3 11-6 11-1.5 0-2-2-3-2s-1.5 2-3 2c-3 0-6-5-6-11ZM7.5 11H10M14 11h2.5")],
  star: [path("m12 3.5 2.6 5.3 5.9.9-4.3 4.1 1 5.8-5.2-2.8-5.2 2.8 1-5.8-4.3-4.1 5.9-.9Z")],
  refresh: [path("M20 12a8 8 0 0 1-14.3 4.9M4 12a8 8 0 0 1 14.3-4.9M18.5 3v4.2h-4.2M5.5 21v-4.2h4.2")],
} satisfies Record<string, readonly IconPrimitive[]>;

export type IconName = keyof typeof ICONS;

/** Icons that point along the reading direction; mirrored under dir="rtl". */
export const DIRECTIONAL_ICONS: ReadonlySet<IconName> = new Set<IconName>(["back", "chevron", "send", "logout"]);
