import { useState } from "react";
import { failureText } from "../account-security/failure-text";

/** One form's busy flag and failure line around the step it runs; a failed step leaves the form as it was. */
export function useFormRun() {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const run = async (step: () => Promise<unknown>) => {
    setBusy(true);
    setError(null);
    try {
      await step();
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setBusy(false);
    }
  };
  return { busy, error, setError, run };
}
