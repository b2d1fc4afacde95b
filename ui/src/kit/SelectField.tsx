import type { SelectHTMLAttributes } from "react";

/** A native select in the kit's field box; its options are the children. */
export function SelectField(select: SelectHTMLAttributes<HTMLSelectElement>) {
  return (
    <div className="tw-field tw-select">
      <select {...select} />
    </div>
  );
}
