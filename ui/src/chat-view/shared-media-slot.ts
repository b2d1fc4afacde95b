// Where the files work draws the chat info's Photos and Files tabs. Without it the tabs list the
// files by name.
import { createContext, useContext, type ReactNode } from "react";
import type { SharedFile } from "./shared-media";

export type SharedMediaTab = "photos" | "files";

export interface SharedMediaSlot {
  grid?: (tab: SharedMediaTab, items: readonly SharedFile[]) => ReactNode;
}

export const SharedMediaSlotContext = createContext<SharedMediaSlot>({});

export const useSharedMediaSlot = (): SharedMediaSlot => useContext(SharedMediaSlotContext);
