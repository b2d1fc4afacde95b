// An answer asked for a question some time after it last changed; answers to an earlier question are dropped.
import { useEffect, useRef, useState } from "react";

export interface DelayedAnswer<T> {
  /** The answer to the current question, once it came. */
  answer: T | undefined;
  /** A question is set and its answer has not come yet. */
  waiting: boolean;
}

/**
 * Asks `ask(question)` `delay` ms after the question last changed (null: nothing to ask). A failure
 * answers `onFailure`. `ask` is read when the time comes, so it may see the latest state.
 */
export function useDelayedAnswer<T>(question: string | null, delay: number, ask: (question: string) => Promise<T>, onFailure: T): DelayedAnswer<T> {
  const [held, setHeld] = useState<{ question: string; answer: T } | null>(null);
  const asker = useRef(ask);
  asker.current = ask;
  const failure = useRef(onFailure);
  failure.current = onFailure;

  useEffect(() => {
    if (question === null) return;
    let current = true;
    const timer = setTimeout(() => {
      asker
        .current(question)
        .catch(() => failure.current)
        .then((answer) => {
          if (current) setHeld({ question, answer });
        });
    }, delay);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [question, delay]);

  const answered = question !== null && held?.question === question;
  return { answer: answered ? held.answer : undefined, waiting: question !== null && !answered };
}
