import { useEffect, useState, type ReactNode } from "react";

/** Renders its children only once the page's script runs, never in a static render. */
export function ClientOnly({ children }: { children: ReactNode }) {
  const [running, setRunning] = useState(false);
  useEffect(() => setRunning(true), []);
  return running ? <>{children}</> : null;
}
