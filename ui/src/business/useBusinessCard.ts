import { useEffect, useState } from "react";
import { fetchBusinessCard } from "./business-api";
import type { BusinessCard } from "./card";

/** The user's card; null while it loads, when there is none, after a failure and without a user id. */
export function useBusinessCard(userId: string | undefined): BusinessCard | null {
  const [shown, setShown] = useState<{ userId: string; card: BusinessCard | null } | null>(null);
  useEffect(() => {
    if (!userId) return;
    let live = true;
    fetchBusinessCard(userId).then(
      (card) => live && setShown({ userId, card }),
      () => live && setShown({ userId, card: null }),
    );
    return () => {
      live = false;
    };
  }, [userId]);
  return shown && shown.userId === userId ? shown.card : null;
}
