// The views that draw any emoji value: plain text, animated and 3D images, vector symbols, statuses.
import type { CSSProperties } from "react";
import { translate } from "../i18n";
import { useElementId } from "../kit/useElementId";
import { animatedFileCode, parseEmojiCode, parseSymbolCode, threeDCharacters, type SymbolCode } from "./codes";
import { emojiLabel } from "./labels";
import { useReducedMotion } from "./reduced-motion";
import { PALETTE_BY_COLOUR, SHAPE_BY_NAME } from "./symbols";
import { animatedImageUrl, threeDImageUrl } from "./web-host";
import "./emoji.css";

export interface EmojiViewProps {
  value: string;
  size?: number;
  label?: string;
  animate?: boolean;
}

export function EmojiView({ value, size = 22, label, animate = true }: EmojiViewProps) {
  const name = label ?? emojiLabel(value);
  const code = parseEmojiCode(value);
  if (code?.kind === "ss") return <SymbolEmoji symbol={code.symbol} size={size} label={name} />;
  if (code?.kind === "f3") return <ThreeDEmoji hex={code.hex} size={size} label={name} />;
  const legacy = value.startsWith("icon:") ? parseSymbolCode(value) : null;
  if (legacy) return <SymbolEmoji symbol={{ ...legacy, glow: false }} size={size} label={name} />;
  if (animate && animatedFileCode(value)) return <AnimatedEmoji emoji={value} size={size} label={name} />;
  return <EmojiText text={value} size={size} label={name} />;
}

/** An image's accessible name; an empty label (inside a labelled button) hides it. */
const imageName = (label: string) => (label ? { role: "img", "aria-label": label } : { "aria-hidden": true });

function EmojiText({ text, size, label }: { text: string; size: number; label: string }) {
  return (
    <span className="tw-emoji-text" {...imageName(label)} style={{ fontSize: `${0.9 * size}px` }}>
      {text}
    </span>
  );
}

export interface AnimatedEmojiProps {
  emoji: string;
  size?: number;
  label?: string;
  /** Shows the still image whatever the motion setting (the picker until hovered). */
  still?: boolean;
}

export function AnimatedEmoji({ emoji, size = 16, label, still = false }: AnimatedEmojiProps) {
  const reduced = useReducedMotion();
  const code = animatedFileCode(emoji);
  if (!code) return <EmojiText text={emoji} size={size} label={label ?? emoji} />;
  return <WebHostImage src={animatedImageUrl(code, still || reduced)} size={size} alt={label ?? emoji} />;
}

export interface ThreeDEmojiProps {
  hex: string;
  size?: number;
  label?: string;
}

export function ThreeDEmoji({ hex, size = 22, label }: ThreeDEmojiProps) {
  return <WebHostImage src={threeDImageUrl(hex)} size={size} alt={label ?? threeDCharacters(hex)} />;
}

/** An image of the web host, size × size, loaded lazily and decoded off the main thread. */
function WebHostImage({ src, size, alt }: { src: string; size: number; alt: string }) {
  return <img className="tw-emoji-img" src={src} width={size} height={size} alt={alt} draggable={false} loading="lazy" decoding="async" />;
}

export interface SymbolEmojiProps {
  symbol: SymbolCode;
  size?: number;
  label?: string;
}

/** A spark: a small four-pointed star around (x, y). */
const spark = (x: number, y: number, r: number) =>
  `M${x} ${y - r}Q${x} ${y} ${x + r} ${y}Q${x} ${y} ${x} ${y + r}Q${x} ${y} ${x - r} ${y}Q${x} ${y} ${x} ${y - r}Z`;

export function SymbolEmoji({ symbol, size = 22, label }: SymbolEmojiProps) {
  // Gradient and clip ids must be unique in the document, once per drawn symbol.
  const id = useElementId("tw-sym-");
  const shape = SHAPE_BY_NAME.get(symbol.shape);
  const palette = PALETTE_BY_COLOUR.get(symbol.colour);
  if (!shape || !palette) return null;
  const style = { "--tw-symbol-glow": palette.glow } as CSSProperties;
  return (
    <svg
      className={`tw-symbol tw-symbol-${shape.motion}${symbol.glow ? " tw-symbol-glow" : ""}`}
      width={size}
      height={size}
      viewBox="0 0 24 24"
      {...imageName(label ?? symbol.shape)}
      style={style}
    >
      <defs>
        <linearGradient id={`${id}-fill`} x1="0" y1="0" x2="1" y2="1">
          <stop offset="0" stopColor={palette.stops[0]} />
          <stop offset="0.5" stopColor={palette.stops[1]} />
          <stop offset="1" stopColor={palette.stops[2]} />
        </linearGradient>
        <linearGradient id={`${id}-sweep`} x1="0" y1="0" x2="1" y2="0">
          <stop offset="0" stopColor="#fff" stopOpacity="0" />
          <stop offset="0.5" stopColor="#fff" stopOpacity="0.8" />
          <stop offset="1" stopColor="#fff" stopOpacity="0" />
        </linearGradient>
        <clipPath id={`${id}-clip`}>
          <path d={shape.path} clipRule="evenodd" />
        </clipPath>
      </defs>
      <g className="tw-symbol-body">
        <path d={shape.path} fill={`url(#${id}-fill)`} fillRule="evenodd" />
        {shape.detail && (
          <path d={shape.detail} fill="none" stroke="#fff" strokeOpacity="0.7" strokeWidth="0.9" strokeLinecap="round" strokeLinejoin="round" />
        )}
        <g clipPath={`url(#${id}-clip)`}>
          <rect className="tw-symbol-sweep" x="-10" y="-6" width="8" height="36" fill={`url(#${id}-sweep)`} />
        </g>
      </g>
      {symbol.glow && (
        <g className="tw-symbol-sparks" fill="#fff">
          <path className="tw-symbol-spark" d={spark(20.5, 3.5, 2.4)} />
          <path className="tw-symbol-spark tw-symbol-spark-late" d={spark(3.5, 20.5, 2)} />
        </g>
      )}
    </svg>
  );
}

/** The glow of a status that is no symbol. */
const STATUS_GLOW = "#FFD36E";

export interface EmojiStatusProps {
  value: string;
  glow?: boolean;
  size?: number;
}

export function EmojiStatus({ value, glow = false, size = 16 }: EmojiStatusProps) {
  const label = emojiLabel(value);
  const symbol = parseSymbolCode(value);
  const colour = (symbol && PALETTE_BY_COLOUR.get(symbol.colour)?.glow) ?? STATUS_GLOW;
  return (
    <span
      className={`tw-emoji-status${glow ? " tw-emoji-status-glow" : ""}`}
      title={label}
      style={glow ? ({ "--tw-status-glow": colour } as CSSProperties) : undefined}
    >
      <EmojiView value={value} size={size} label={translate("Status {emoji}", { emoji: label })} />
    </span>
  );
}
