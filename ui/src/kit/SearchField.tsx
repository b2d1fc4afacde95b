import type { InputHTMLAttributes } from "react";
import { translate } from "../i18n";
import { Icon } from "./Icon";

export interface SearchFieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "type"> {
  label?: string;
}

export function SearchField({ label, ...input }: SearchFieldProps) {
  return (
    <div className="tw-field tw-search">
      <Icon name="search" size={16} />
      <input {...input} type="search" placeholder={input.placeholder ?? translate("Search")} aria-label={label ?? translate("Search")} />
    </div>
  );
}
