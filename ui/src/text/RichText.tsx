import { Component, type ReactNode } from "react";
import type { EmojiRef } from "../message";
import { LinkButton } from "../links";
import { emojiRenderer } from "./emoji-renderer";
import { emojiRun, type EmojiRunContext } from "./emoji-run";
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

interface Drawing {
  props: RichTextProps;
  run: EmojiRunContext;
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
      return <span key={index}>{emojiRun(part.text, drawing.run)}</span>;
    default: {
      const Tag = MARK_TAGS[part.kind];
      return <Tag key={index}>{emojiRun(part.text, drawing.run)}</Tag>;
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
  const run: EmojiRunContext = {
    custom: new Map(emoji.map((ref) => [ref.c, ref])),
    ...(props.fromStaff !== undefined && { fromStaff: props.fromStaff }),
    ...(props.onEmoji && { onEmoji: props.onEmoji }),
    ...(jumbo !== undefined && { size: jumbo, jumbo: true }),
  };
  const drawing: Drawing = { props, run };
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
