// The start page's account check: a live session moves on to the chats at once.
import { useEffect, useRef, useState, type RefObject } from "react";
import { ApiError } from "../../api/api-error";
import { translate } from "../../i18n";
import { fetchMe } from "../../session/account";
import { clearSignedInMarker, isMarkedSignedIn } from "../../session/signed-in-marker";
import { SignedOut } from "../../session/signed-out";
import { replacePage } from "./replace-page";

const isAbort = (error: unknown) => error instanceof DOMException && error.name === "AbortError";

export interface AccountCheck {
  /** True while the check runs on a page that believes it is signed in. */
  checking: boolean;
  error: string | null;
}

/**
 * `signingIn` turns true once the card's own finish begins. A check still running then would only
 * find the session that finish stores, so its answer is dropped: the finish leads on (recovery
 * key, unlock or the chats), and no replacement cuts its vault short.
 */
export function useAccountCheck(signingIn: RefObject<boolean>): AccountCheck {
  const [checking, setChecking] = useState(isMarkedSignedIn);
  const [error, setError] = useState<string | null>(null);
  const started = useRef(false);

  useEffect(() => {
    if (started.current) return;
    started.current = true;
    fetchMe().then(
      () => {
        if (!signingIn.current) replacePage("/chats/");
      },
      (failure: unknown) => {
        if (signingIn.current) return;
        if (failure instanceof SignedOut) clearSignedInMarker();
        else if (!(failure instanceof ApiError) && !isAbort(failure)) {
          setError(translate("Something went wrong. Check your connection and try again."));
        }
        setChecking(false);
      },
    );
  }, []);

  return { checking, error };
}
