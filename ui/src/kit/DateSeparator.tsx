import type { ReactNode } from "react";

export function DateSeparator({ children }: { children?: ReactNode }) {
  return (
    <div className="tw-date" role="separator">
      {children}
    </div>
  );
}
