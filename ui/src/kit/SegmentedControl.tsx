import { useRef, useState, type KeyboardEvent } from "react";
import { cx } from "./cx";
import { rovingTarget } from "./rovingKeys";

export type SegmentedOption = string | { value: string; label: string };

export interface SegmentedControlProps {
  options: readonly SegmentedOption[];
  value?: string;
  defaultValue?: string;
  label?: string;
  onChange?: (value: string) => void;
}

const valueOf = (option: SegmentedOption) => (typeof option === "string" ? option : option.value);
const labelOf = (option: SegmentedOption) => (typeof option === "string" ? option : option.label);

/** A radio group of buttons: arrow keys, Home and End move the choice, following the reading direction. */
export function SegmentedControl({ options, value, defaultValue, label, onChange }: SegmentedControlProps) {
  const [own, setOwn] = useState(defaultValue);
  const buttons = useRef<Array<HTMLButtonElement | null>>([]);
  const selected = value ?? own;
  const selectedIndex = options.findIndex((option) => valueOf(option) === selected);

  const choose = (option: SegmentedOption) => {
    if (onChange) onChange(valueOf(option));
    else setOwn(valueOf(option));
  };

  const onKeyDown = (event: KeyboardEvent<HTMLButtonElement>, index: number) => {
    const target = rovingTarget(event, index, options.length);
    const option = target === null ? undefined : options[target];
    if (target === null || option === undefined) return;
    event.preventDefault();
    choose(option);
    buttons.current[target]?.focus();
  };

  return (
    <div className="tw-seg" role="radiogroup" aria-label={label}>
      {options.map((option, index) => {
        const checked = index === selectedIndex;
        return (
          <button
            key={valueOf(option)}
            ref={(element) => {
              buttons.current[index] = element;
            }}
            type="button"
            role="radio"
            aria-checked={checked}
            tabIndex={checked || (selectedIndex < 0 && index === 0) ? 0 : -1}
            className={cx("tw-seg-opt", checked && "tw-seg-opt-on")}
            onClick={() => choose(option)}
            onKeyDown={(event) => onKeyDown(event, index)}
          >
            {labelOf(option)}
          </button>
        );
      })}
    </div>
  );
}
