import { Component, type ReactNode } from "react";
import type { EmojiRef } from "../message";
import { LinkButton } from "../links";
import { EMOJI_CODE, isPictographic, visibleClusters } from "./emoji-codes";
import { emojiRenderer, type EmojiRenderer } from "./emoji-renderer";
import { jumboSize } from "./jumbo";
import { codeAndSpoilerRuns, inlinePieces, textBlocks, type Piece } from "./rich-text-parts";
import { Spoiler } from "./Spoiler";
import "./text.css";

export interface RichTextProps {
  text: string;
  /** Called with a link's address; the caller confirms before opening. */
  onLink: (href: string) => void;
  /** The message's custom emoji references. */
  emoji?: readonly EmojiRef[];
  fromStaff?: boolean;
  onEmoji?: (ref: EmojiRef) => void;
}

const TEXT_EMOJI_SIZE = 22;

interface Drawing {
  props: RichTextProps;
  renderer: EmojiRenderer;
  custom: Map<string, EmojiRef>;
  jumbo: number | undefined;
}

/** Plain text split at emoji codes, each drawn by the renderer when it knows it; jumbo pictographs drawn large. */
function emojiParts(text: string, drawing: Drawing): ReactNode[] {
  const { renderer, custom, jumbo, props } = drawing;
  const size = jumbo ?? TEXT_EMOJI_SIZE;
  const parts: ReactNode[] = [];
  const plain = (chunk: string) => {
    if (jumbo === undefined) return parts.push(chunk);
    for (const cluster of visibleClusters(chunk)) if (isPictographic(cluster)) parts.push(renderer.pictograph(cluster, size));
  };
  let at = 0;
  for (const match of text.matchAll(EMOJI_CODE)) {
    const name = match[1]!;
    const ref = renderer.drawsCustom ? custom.get(name) : undefined;
    const drawn = ref
      ? renderer.custom(ref, size, props.onEmoji && (() => props.onEmoji?.(ref)), props.fromStaff)
      : renderer.drawsCode(name)
        ? renderer.code(name, size)
        : undefined;
    if (drawn === undefined) continue;
    if (match.index > at) plain(text.slice(at, match.index));
    parts.push(drawn);
    at = match.index + match[0].length;
  }
  if (at < text.length) plain(text.slice(at));
  return parts.map((part, index) => <span key={index}>{part}</span>);
}

const MARK_TAGS = { bold: "strong", underline: "u", strike: "s", italic: "em" } as const;

function piece(part: Piece, index: number, drawing: Drawing): ReactNode {
  switch (part.kind) {
    case "link":
      return (
        <LinkButton key={index} href={part.href} onOpen={drawing.props.onLink} note={false}>
          {part.text}
        </LinkButton>
      );
    case "text":
      return <span key={index}>{emojiParts(part.text, drawing)}</span>;
    default: {
      const Tag = MARK_TAGS[part.kind];
      return <Tag key={index}>{emojiParts(part.text, drawing)}</Tag>;
    }
  }
}

function inline(text: string, drawing: Drawing): ReactNode[] {
  return inlinePieces(text).map((part, index) => piece(part, index, drawing));
}

function block(text: string, drawing: Drawing): ReactNode[] {
  return codeAndSpoilerRuns(text).map((run, index) => {
    if (run.kind === "code") return <code key={index}>{run.text}</code>;
    if (run.kind === "spoiler") return <Spoiler key={index}>{inline(run.text, drawing)}</Spoiler>;
    return <span key={index}>{inline(run.text, drawing)}</span>;
  });
}

function RichTextBody(props: RichTextProps) {
  const renderer = emojiRenderer();
  const emoji = props.emoji ?? [];
  const jumbo = jumboSize(props.text, emoji, renderer);
  const drawing: Drawing = { props, renderer, custom: new Map(emoji.map((ref) => [ref.c, ref])), jumbo };
  return (
    <div className={jumbo ? `tw-rich-text tw-rich-text-jumbo tw-rich-text-${jumbo}` : "tw-rich-text"} dir="auto">
      {textBlocks(props.text).map(({ quote, text }, index) =>
        quote ? <blockquote key={index}>{block(text, drawing)}</blockquote> : <span key={index}>{block(text, drawing)}</span>,
      )}
    </div>
  );
}

class BareTextOnFailure extends Component<{ text: string; children: ReactNode }, { failed: boolean }> {
  override state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  override render() {
    if (!this.state.failed) return this.props.children;
    return (
      <div className="tw-rich-text" dir="auto">
        {this.props.text}
      </div>
    );
  }
}

/** A message text with its marks, links and emoji; any failure to draw it shows the bare text. */
export function RichText(props: RichTextProps) {
  return (
    <BareTextOnFailure key={props.text} text={props.text}>
      <RichTextBody {...props} />
    </BareTextOnFailure>
  );
}
