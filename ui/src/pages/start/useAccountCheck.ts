// The start page's account check: a live session moves on to the chats at once.
import { useEffect, useRef, useState } from "react";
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

export function useAccountCheck(): AccountCheck {
  const [checking, setChecking] = useState(isMarkedSignedIn);
  const [error, setError] = useState<string | null>(null);
  const started = useRef(false);

  useEffect(() => {
    if (started.current) return;
    started.current = true;
    fetchMe().then(
      () => replacePage("/chats/"),
      (failure: unknown) => {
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
