// The emoji picker: tabs of recents, symbols, animated, 3D, plain and custom emoji and GIFs, with
// keyword search over all of them.
import { useEffect, useMemo, useRef, useState, type KeyboardEvent, type ReactNode, type RefObject } from "react";
import { animatedEmojiGroups, EmojiDataset } from "virtual:velmor-emoji-data";
import { textTable, translate } from "../i18n";
import { Chip, SearchField } from "../kit";
import { rovingTarget } from "../kit/rovingKeys";
import { useElementId } from "../kit/useElementId";
import { CATALOGUE_GROUPS } from "./dataset";
import { isStatusBlockedEmoji, isStatusBlockedRecord, parseEmojiCode, parseSymbolCode, threeDCode } from "./codes";
import { AnimatedEmoji, EmojiView, SymbolEmoji, ThreeDEmoji } from "./EmojiView";
import { emojiLabel, keywordLabel } from "./labels";
import { offeredRecents } from "./offered-recents";
import { addRecentEmoji, useRecentEmoji } from "./recents";
import { searchEmoji, symbolItem, type CustomGroup, type PickItem, type PickerMode, type SearchSection } from "./search";
import { PALETTE_BY_COLOUR, symbolPalettes, symbolShapes, type PaletteColour } from "./symbols";
import { firstTab, pickerTabs, TAB_LABELS, type PickerTab } from "./tabs";

export interface EmojiPickerProps {
  onPick: (value: string) => void;
  /** Extra groups, such as the user's emoji packs. */
  custom?: readonly CustomGroup[];
  /** The content of a GIF tab; no tab without it. */
  gif?: ReactNode;
  mode?: PickerMode;
  /** Symbols and 3D emoji. */
  builtins?: boolean;
  /** The value shown as chosen. */
  current?: string;
}

const ANIMATED_TITLES = textTable({
  "Smileys and emotions": "Smileys",
  People: "People",
  "Animals and nature": "Animals & nature",
  "Food and drink": "Food & drink",
  "Activities and events": "Activities",
  "Travel and places": "Travel",
  Objects: "Objects",
  Symbols: "Symbols",
  Flags: "Flags",
} as const);

const SECTION_TITLES = textTable({
  velmor: "Velmor",
  animated: "Animated",
  "3d": "3D",
  emoji: "Emoji",
  custom: "Your packs",
} as const);

const TAB_ICON_SIZE = 20;
/** Rows are laid out only once scrolled near; until then a section keeps this estimate of its height. */
const ESTIMATED_COLUMNS = 9;
const CELL = 42;
/** Items laid out together: about the rows the picker shows at once. */
const CHUNK = 54;

interface Section {
  key: string;
  title: ReactNode;
  velmor?: boolean;
  items: PickItem[];
}

const NO_GROUPS: readonly CustomGroup[] = [];

export function EmojiPicker({ onPick, custom = NO_GROUPS, gif, mode = "chat", builtins = true, current }: EmojiPickerProps) {
  const recents = useRecentEmoji();
  const shownRecents = useMemo(() => offeredRecents(recents, { mode, builtins, custom }), [recents, mode, builtins, custom]);
  const settings = { mode, builtins, custom, gif: gif !== undefined && gif !== null, hasRecents: shownRecents.length > 0 };
  const tabs = pickerTabs(settings);
  const [chosen, setChosen] = useState(() => firstTab(tabs, settings));
  const tab = tabs.find((candidate) => candidate.id === chosen) ?? tabs[0]!;
  const [query, setQuery] = useState("");
  const [colour, setColour] = useState<PaletteColour>("gold");
  const [sparkle, setSparkle] = useState(true);
  const panelId = useElementId("tw-emoji-panel-");
  const body = useRef<HTMLDivElement>(null);

  const results = useMemo(() => searchEmoji(query, { mode, builtins, custom }), [query, mode, builtins, custom]);
  const searching = query.trim() !== "" && tab.id !== "gif";
  // The tab's sections change only with the tab, the mode, the recents shown and the custom groups.
  const sections = useMemo(() => tabSections(tab, mode, shownRecents), [tab.id, mode, shownRecents, custom]);

  const pick = (value: string) => {
    addRecentEmoji(value);
    onPick(value);
  };
  const choose = (id: string) => {
    setChosen(id);
    setQuery("");
    body.current?.scrollTo?.({ top: 0 });
  };
  const onTabKey = (event: KeyboardEvent<HTMLDivElement>) => {
    const at = tabs.findIndex((candidate) => candidate.id === tab.id);
    const next = rovingTarget(event, at, tabs.length);
    if (next === null) return;
    event.preventDefault();
    choose(tabs[next]!.id);
    event.currentTarget.querySelectorAll<HTMLButtonElement>("[role=tab]")[next]?.focus();
  };

  return (
    <div className="tw-emoji-picker" data-mode={mode}>
      <div className="tw-emoji-tabs" role="tablist" aria-label={translate("Emoji groups")} onKeyDown={onTabKey}>
        {tabs.map((candidate) => (
          <button
            key={candidate.id}
            type="button"
            role="tab"
            className="tw-emoji-tab"
            aria-selected={candidate.id === tab.id}
            aria-controls={panelId}
            tabIndex={candidate.id === tab.id ? 0 : -1}
            aria-label={tabLabel(candidate)}
            title={tabLabel(candidate)}
            onClick={() => choose(candidate.id)}
          >
            {tabIcon(candidate)}
          </button>
        ))}
      </div>
      {tab.id !== "gif" && (
        <div className="tw-emoji-search">
          <SearchField
            label={translate("Search emoji")}
            placeholder={translate("Search emoji")}
            value={query}
            onChange={(event) => setQuery(event.target.value)}
          />
        </div>
      )}
      <div className="tw-emoji-body" id={panelId} role="tabpanel" aria-label={tabLabel(tab)} ref={body}>
        {searching ? (
          <SearchResults sections={results} pick={pick} current={current} root={body} />
        ) : tab.id === "gif" ? (
          gif
        ) : tab.id === "velmor" ? (
          <VelmorTab colour={colour} setColour={setColour} sparkle={sparkle} setSparkle={setSparkle} pick={pick} current={current} />
        ) : (
          <Sections sections={sections} pick={pick} current={current} root={body} />
        )}
      </div>
    </div>
  );
}

function tabLabel(tab: PickerTab): string {
  if (tab.kind === "builtin") return translate(TAB_LABELS[tab.id]);
  if (tab.kind === "plain" && tab.id in TAB_LABELS) return translate(TAB_LABELS[tab.id as keyof typeof TAB_LABELS]);
  return tab.label;
}

function tabIcon(tab: PickerTab): ReactNode {
  switch (tab.id) {
    case "recent":
      return <span className="tw-emoji-tab-text">🕘</span>;
    case "velmor":
      return <SymbolEmoji symbol={{ shape: "star", colour: "gold", glow: true }} size={TAB_ICON_SIZE} label="" />;
    case "animated":
      return <span className="tw-emoji-tab-text">🔥</span>;
    case "3d":
      return <ThreeDEmoji hex="1f60e" size={TAB_ICON_SIZE} label="" />;
    case "gif":
      return "GIF";
  }
  if (tab.kind === "plain") return <span className="tw-emoji-tab-text">{tab.icon}</span>;
  return tab.kind === "custom" ? tab.icon : null;
}

function tabSections(tab: PickerTab, mode: PickerMode, recents: readonly string[]): Section[] {
  const status = mode === "status";
  if (tab.kind === "plain") {
    return [{ key: tab.id, title: null, items: tab.emoji.map((emoji) => ({ kind: "emoji", value: emoji, label: keywordLabel(emoji) })) }];
  }
  if (tab.kind === "custom") {
    return [{ key: tab.id, title: null, items: tab.group.items.map((item) => ({ kind: "custom", ...item })) }];
  }
  if (tab.id === "recent") {
    return [{ key: "recent", title: null, items: recents.map((value) => ({ kind: "emoji", value, label: emojiLabel(value) })) }];
  }
  if (tab.id === "animated") {
    return animatedEmojiGroups.map((group) => ({
      key: group.id,
      title: group.id in ANIMATED_TITLES ? translate(ANIMATED_TITLES[group.id as keyof typeof ANIMATED_TITLES]) : group.title,
      items: group.emoji
        .filter((emoji) => !status || !isStatusBlockedEmoji(emoji))
        .map((emoji) => ({ kind: "animated", value: emoji, label: keywordLabel(emoji) })),
    }));
  }
  if (tab.id === "3d") return threeDSections(status);
  return [];
}

/** The catalogue by group, in the groups' order, unknown groups after them, each titled as stored. */
function threeDSections(status: boolean): Section[] {
  const groups = new Map<string, PickItem[]>();
  for (const record of EmojiDataset) {
    if (status && isStatusBlockedRecord(record.c)) continue;
    const items = groups.get(record.grp) ?? [];
    items.push({ kind: "3d", value: threeDCode(record.c), label: record.n, hex: record.c });
    groups.set(record.grp, items);
  }
  const rank = (group: string) => {
    const at = (CATALOGUE_GROUPS as readonly string[]).indexOf(group);
    return at < 0 ? CATALOGUE_GROUPS.length : at;
  };
  return [...groups.entries()].sort(([a], [b]) => rank(a) - rank(b)).map(([grp, items]) => ({ key: grp, title: grp, items }));
}

function SearchResults({ sections, pick, current, root }: { sections: SearchSection[]; pick: (value: string) => void; current?: string; root: RefObject<HTMLDivElement | null> }) {
  if (!sections.length) return <p className="tw-emoji-empty">{translate("No emoji match.")}</p>;
  return (
    <Sections
      sections={sections.map((section) => ({
        key: section.id,
        title: translate(SECTION_TITLES[section.id]),
        velmor: section.id === "velmor",
        items: section.items,
      }))}
      pick={pick}
      current={current}
      root={root}
    />
  );
}

interface GridProps {
  pick: (value: string) => void;
  current?: string;
}

function Sections({ sections, root, ...grid }: GridProps & { sections: Section[]; root: RefObject<HTMLDivElement | null> }) {
  return (
    <>
      {sections.map((section, at) => (
        <section key={section.key} aria-label={typeof section.title === "string" ? section.title : undefined}>
          {section.title && <h3 className={`tw-emoji-section-title${section.velmor ? " tw-emoji-section-title-velmor" : ""}`}>{section.title}</h3>}
          <LazyGrid eager={at === 0} root={root} symbols={section.items[0]?.kind === "symbol"}>
            {section.items.map((item) => (
              <PickButton key={item.value} item={item} {...grid} />
            ))}
          </LazyGrid>
        </section>
      ))}
    </>
  );
}

/**
 * A grid whose items are laid out in chunks, each once it comes near the visible part of the picker;
 * the first chunk of the first section at once.
 */
function LazyGrid({ eager, root, symbols, children }: { eager: boolean; root: RefObject<HTMLDivElement | null>; symbols: boolean; children: ReactNode[] }) {
  const chunks: ReactNode[][] = [];
  for (let at = 0; at < children.length; at += CHUNK) chunks.push(children.slice(at, at + CHUNK));
  return (
    <div className={`tw-emoji-grid${symbols ? " tw-emoji-grid-symbols" : ""}`}>
      {chunks.map((chunk, at) => (
        <LazyChunk key={at} eager={eager && at === 0} root={root} count={chunk.length}>
          {chunk}
        </LazyChunk>
      ))}
    </div>
  );
}

function LazyChunk({ eager, root, count, children }: { eager: boolean; root: RefObject<HTMLDivElement | null>; count: number; children: ReactNode }) {
  const [shown, setShown] = useState(eager || typeof IntersectionObserver === "undefined");
  const placeholder = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (shown || !placeholder.current) return;
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) setShown(true);
      },
      { root: root.current, rootMargin: "200px 0px" },
    );
    observer.observe(placeholder.current);
    return () => observer.disconnect();
  }, [shown, root]);
  if (shown) return <>{children}</>;
  return <div ref={placeholder} className="tw-emoji-lazy" style={{ height: Math.ceil(count / ESTIMATED_COLUMNS) * CELL }} />;
}

function PickButton({ item, pick, current }: GridProps & { item: PickItem }) {
  const [hovered, setHovered] = useState(false);
  // Plain emoji are the button's own text: one element per item where the grids hold hundreds.
  const plain = item.kind === "emoji" && isPlainText(item.value);
  return (
    <button
      type="button"
      className={plain ? "tw-emoji-item tw-emoji-item-text" : "tw-emoji-item"}
      aria-label={item.label}
      title={item.label}
      aria-pressed={current === undefined ? undefined : item.value === current}
      onClick={() => pick(item.value)}
      onPointerEnter={item.kind === "animated" ? () => setHovered(true) : undefined}
      onPointerLeave={item.kind === "animated" ? () => setHovered(false) : undefined}
    >
      {plain ? item.value : itemNode(item, hovered)}
    </button>
  );
}

const ITEM_SIZE = 30;

/** Whether the value draws as its own characters, as EmojiView draws it unanimated. */
const isPlainText = (value: string) => parseEmojiCode(value) === null && !(value.startsWith("icon:") && parseSymbolCode(value));

function itemNode(item: PickItem, hovered: boolean): ReactNode {
  switch (item.kind) {
    case "symbol":
      return <SymbolEmoji symbol={item.symbol} size={ITEM_SIZE} label="" />;
    case "animated":
      return <AnimatedEmoji emoji={item.value} size={ITEM_SIZE} label="" still={!hovered} />;
    case "3d":
      return <ThreeDEmoji hex={item.hex} size={ITEM_SIZE} label="" />;
    case "custom":
      return item.node;
    case "emoji":
      return <EmojiView value={item.value} size={ITEM_SIZE} animate={false} label="" />;
  }
}

function VelmorTab({
  colour,
  setColour,
  sparkle,
  setSparkle,
  ...grid
}: GridProps & { colour: PaletteColour; setColour: (colour: PaletteColour) => void; sparkle: boolean; setSparkle: (on: boolean) => void }) {
  const palette = PALETTE_BY_COLOUR.get(colour)!;
  const colourLabel = translate("Colour");
  return (
    <>
      <div className="tw-emoji-velmor-bar">
        <SymbolEmoji symbol={{ shape: "sparkle", colour: "rainbow", glow: true }} size={22} label="" />
        <span>{translate("Velmor emoji")}</span>
        <Chip selected={sparkle} onClick={() => setSparkle(!sparkle)}>
          {"✨ "}
          {translate("Sparkle")}
        </Chip>
      </div>
      <div className="tw-emoji-colours" role="group" aria-label={colourLabel}>
        <span className="tw-emoji-colours-label">{colourLabel}</span>
        <div className="tw-emoji-colour-row">
          {symbolPalettes.map((option) => (
            <button
              key={option.colour}
              type="button"
              className="tw-emoji-colour"
              aria-label={translate(option.name)}
              title={translate(option.name)}
              aria-pressed={option.colour === palette.colour}
              onClick={() => setColour(option.colour)}
            >
              <SymbolEmoji symbol={{ shape: "orb", colour: option.colour, glow: false }} size={22} label="" />
            </button>
          ))}
        </div>
      </div>
      <div className="tw-emoji-grid tw-emoji-grid-symbols">
        {symbolShapes.map((shape) => {
          const item = symbolItem({ shape: shape.shape, colour, glow: sparkle });
          return <PickButton key={item.value} item={item} {...grid} />;
        })}
      </div>
    </>
  );
}
