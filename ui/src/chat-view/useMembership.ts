// The membership refresh at opening and on the 4-second tick, the joining note's flag, and the
// texts of the join queue sent again once this device is in the chat.
import { useCallback, useEffect, useRef, useState } from "react";
import type { Chat } from "../engine";
import { translate } from "../i18n";
import { isNotInChatYet } from "./failure-texts";
import type { JoinQueue } from "./join-queue";
import { MEMBERSHIP_TICK_MS, membershipFailureLine, refreshDue } from "./membership";
import type { ChatOperations } from "./operations";

export interface MembershipEffects {
  /** A queued text was sent. */
  onSent: () => void;
  /** A queued text failed for good: its pending entry leaves the list. */
  onDropped: (messageId: string, errorLine: string) => void;
}

export function useMembership(
  chatRef: { readonly current: Chat },
  ops: ChatOperations,
  queue: JoinQueue,
  live: () => boolean,
  effects: MembershipEffects,
): { joining: boolean; setJoining: (joining: boolean) => void } {
  const [joining, setJoining] = useState(false);
  const releasing = useRef(false);
  const effectsRef = useRef(effects);
  effectsRef.current = effects;
  const chatId = chatRef.current.id;

  const release = useCallback(async () => {
    if (releasing.current) return;
    releasing.current = true;
    const items = queue.take(chatId);
    try {
      for (const [index, item] of items.entries()) {
        try {
          await ops.sendText(chatRef.current, item.text, [], undefined, {
            messageId: item.messageId,
            silent: item.silent,
            ...(item.reply && { reply: item.reply }),
          });
          if (live()) effectsRef.current.onSent();
        } catch (error) {
          if (isNotInChatYet(error)) {
            queue.putBack(items.slice(index));
            if (live()) setJoining(true);
            return;
          }
          if (live()) effectsRef.current.onDropped(item.messageId, translate("Not sent. Check your connection and try again."));
        }
      }
    } finally {
      releasing.current = false;
    }
  }, [chatId, chatRef, ops, queue, live]);

  useEffect(() => {
    const refresh = () =>
      ops.reconcile(chatRef.current).then(
        () => {
          if (!live()) return;
          setJoining(false);
          ops.shareProfile(chatRef.current).catch(() => undefined);
          if (queue.has(chatId)) void release();
        },
        (error: unknown) => {
          if (!live()) return;
          if (isNotInChatYet(error)) setJoining(true);
          else console.warn(membershipFailureLine(error));
        },
      );
    void refresh();
    const tick = setInterval(() => {
      if (refreshDue(document.visibilityState === "visible", queue.has(chatId), Date.now())) void refresh();
    }, MEMBERSHIP_TICK_MS);
    return () => clearInterval(tick);
  }, [chatId, chatRef, ops, queue, live, release]);

  return { joining, setJoining };
}
