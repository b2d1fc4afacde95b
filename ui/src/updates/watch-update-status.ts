// The shell's update status for a component: read once mounted, then every "update-changed".
import { useEffect, useState } from "react";
import { onUpdateChanged, readUpdateStatus, type UpdateStatus } from "../bridge/shell-bridge";

export function watchUpdateStatus(): UpdateStatus | null {
  const [status, setStatus] = useState<UpdateStatus | null>(null);
  useEffect(() => {
    let live = true;
    let heard = false;
    readUpdateStatus().then(
      (read) => {
        // An event that came meanwhile is newer than what the read found.
        if (live && !heard) setStatus(read);
      },
      () => undefined,
    );
    const stop = onUpdateChanged((changed) => {
      heard = true;
      if (live) setStatus(changed);
    });
    return () => {
      live = false;
      stop();
    };
  }, []);
  return status;
}

/** The download's percentage, or null while its size is unknown. */
export function downloadPercent(status: UpdateStatus): number | null {
  if (status.total === null || status.total === 0) return null;
  return Math.min(100, Math.round((status.downloaded / status.total) * 100));
}
