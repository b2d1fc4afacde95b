// The structure of a message text: quote blocks, code and spoiler runs, links and the four marks.
import { findLinks } from "../links";

export interface TextBlock {
  quote: boolean;
  text: string;
}

export type Run = { kind: "text"; text: string } | { kind: "code"; text: string } | { kind: "spoiler"; text: string };

export type Piece =
  | { kind: "text"; text: string }
  | { kind: "link"; text: string; href: string }
  | { kind: "bold" | "underline" | "strike" | "italic"; text: string };

const QUOTE = /^>(?: |$)/;
const CODE_OR_SPOILER = /`([^`\n]+)`|\|\|([^|\n]+)\|\|/g;
const MARK = /\*\*([^*\n]+)\*\*|__([^_\n]+)__|~~([^~\n]+)~~|\*([^*\n]+)\*/g;
const MARK_KINDS = ["bold", "underline", "strike", "italic"] as const;

/** Consecutive lines of one kind; quote lines without their "> " or ">". */
export function textBlocks(text: string): TextBlock[] {
  const blocks: TextBlock[] = [];
  for (const line of text.split("\n")) {
    const quote = QUOTE.test(line);
    const content = quote ? line.replace(QUOTE, "") : line;
    const last = blocks[blocks.length - 1];
    if (last && last.quote === quote) last.text += `\n${content}`;
    else blocks.push({ quote, text: content });
  }
  return blocks;
}

/** Splits the text at the matches of a global pattern: the text between, and each match. */
function splitAt<T>(text: string, pattern: RegExp, plain: (text: string) => T, found: (match: RegExpExecArray) => T): T[] {
  const parts: T[] = [];
  let at = 0;
  for (const match of text.matchAll(pattern)) {
    if (match.index > at) parts.push(plain(text.slice(at, match.index)));
    parts.push(found(match as RegExpExecArray));
    at = match.index + match[0].length;
  }
  if (at < text.length) parts.push(plain(text.slice(at)));
  return parts;
}

export function codeAndSpoilerRuns(text: string): Run[] {
  return splitAt<Run>(
    text,
    CODE_OR_SPOILER,
    (plain) => ({ kind: "text", text: plain }),
    (match) => (match[1] !== undefined ? { kind: "code", text: match[1] } : { kind: "spoiler", text: match[2]! }),
  );
}

function markPieces(text: string): Piece[] {
  return splitAt<Piece>(
    text,
    MARK,
    (plain) => ({ kind: "text", text: plain }),
    (match) => {
      const group = [1, 2, 3, 4].find((index) => match[index] !== undefined)!;
      return { kind: MARK_KINDS[group - 1]!, text: match[group]! };
    },
  );
}

/** Links, and between them the marked and plain runs. */
export function inlinePieces(text: string): Piece[] {
  const pieces: Piece[] = [];
  let at = 0;
  for (const link of findLinks(text)) {
    pieces.push(...markPieces(text.slice(at, link.start)));
    pieces.push({ kind: "link", text: text.slice(link.start, link.end), href: link.href });
    at = link.end;
  }
  pieces.push(...markPieces(text.slice(at)));
  return pieces.filter((piece) => piece.text !== "");
}
