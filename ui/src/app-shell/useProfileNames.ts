// The profile names of a set of users, filled in as their profiles are read.
import { useEffect, useState } from "react";
import { onEngineEvent } from "../engine/events";
import { peerProfile } from "../profiles/peer-profiles";

export type ProfileRead = (userId: string) => Promise<{ name: string }>;

export function useProfileNames(userIds: readonly string[], read: ProfileRead = peerProfile): ReadonlyMap<string, string> {
  const [names, setNames] = useState<ReadonlyMap<string, string>>(new Map());
  const wanted = [...new Set(userIds)].sort().join(",");
  useEffect(() => {
    let live = true;
    const fill = (userId: string) =>
      read(userId).then(
        ({ name }) => live && setNames((held) => (held.get(userId) === name ? held : new Map(held).set(userId, name))),
        () => undefined,
      );
    const ids = wanted === "" ? [] : wanted.split(",");
    ids.forEach(fill);
    const stop = onEngineEvent("profile", ({ userId }) => {
      if (ids.includes(userId)) void fill(userId);
    });
    return () => {
      live = false;
      stop();
    };
  }, [wanted, read]);
  return names;
}
