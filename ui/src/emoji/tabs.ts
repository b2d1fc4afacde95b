// The picker's tabs: which are shown, in which order, and which is first at opening.
import type { ReactNode } from "react";
import { pickerGroups } from "virtual:velmor-emoji-data";
import { textTable } from "../i18n";
import type { CustomGroup, PickerMode } from "./search";

export const TAB_LABELS = textTable({
  recent: "Recent",
  velmor: "Velmor",
  animated: "Animated",
  "3d": "3D",
  gif: "GIF",
  smileys: "Smileys",
  people: "People",
  hearts: "Hearts",
  nature: "Animals & nature",
  food: "Food & drink",
  activity: "Activities & travel",
  objects: "Objects & symbols",
} as const);

export type BuiltInTab = keyof typeof TAB_LABELS;

export type PickerTab =
  | { id: "recent" | "velmor" | "animated" | "3d" | "gif"; kind: "builtin" }
  | { id: string; kind: "plain"; label: string; icon: string; emoji: readonly string[] }
  | { id: string; kind: "custom"; label: string; icon: ReactNode; group: CustomGroup };

export interface TabSettings {
  mode: PickerMode;
  builtins: boolean;
  custom: readonly CustomGroup[];
  gif: boolean;
  hasRecents: boolean;
}

export function pickerTabs({ mode, builtins, custom, gif, hasRecents }: TabSettings): PickerTab[] {
  const tabs: PickerTab[] = [];
  if (hasRecents) tabs.push({ id: "recent", kind: "builtin" });
  if (builtins) tabs.push({ id: "velmor", kind: "builtin" });
  tabs.push({ id: "animated", kind: "builtin" });
  if (builtins) tabs.push({ id: "3d", kind: "builtin" });
  if (mode === "chat") {
    for (const group of pickerGroups) tabs.push({ id: group.id, kind: "plain", label: group.label, icon: group.icon, emoji: group.emoji });
  }
  for (const group of custom) tabs.push({ id: `c:${group.id}`, kind: "custom", label: group.label, icon: group.icon, group });
  if (gif) tabs.push({ id: "gif", kind: "builtin" });
  return tabs;
}

/** "recent" with builtins and recents, else "velmor" in status mode with builtins, else "smileys"; else the first tab. */
export function firstTab(tabs: readonly PickerTab[], { mode, builtins, hasRecents }: TabSettings): string {
  const wanted = builtins && hasRecents ? "recent" : mode === "status" && builtins ? "velmor" : "smileys";
  return tabs.some((tab) => tab.id === wanted) ? wanted : (tabs[0]?.id ?? wanted);
}
