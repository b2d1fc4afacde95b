// The search form above the list, and Ctrl+K / Meta+K from anywhere in the page.
import { useEffect, useRef, type FormEvent } from "react";
import { translate } from "../i18n";
import { SearchField } from "../kit";

export const SEARCH_FIELD_ID = "chat-search";
/** At most this wide the shortcut also clears the selection, so the list shows. */
export const NARROW_WINDOW = 900;

export interface SearchFormProps {
  query: string;
  onQuery: (query: string) => void;
  onSubmit: (text: string) => void;
  /** The shortcut was pressed: the view goes back to the chats. */
  onShortcut: (narrow: boolean) => void;
}

/** Ctrl or Meta with K, either case, without Alt and Shift. */
export function isSearchShortcut(event: Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "altKey" | "shiftKey">): boolean {
  return (event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey && event.key.toLowerCase() === "k";
}

export function SearchForm({ query, onQuery, onSubmit, onShortcut }: SearchFormProps) {
  const shortcut = useRef(onShortcut);
  shortcut.current = onShortcut;

  useEffect(() => {
    let frame = 0;
    const onKeyDown = (event: KeyboardEvent) => {
      if (!isSearchShortcut(event)) return;
      event.preventDefault();
      shortcut.current(window.innerWidth <= NARROW_WINDOW);
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(() => {
        const field = document.getElementById(SEARCH_FIELD_ID);
        if (field instanceof HTMLInputElement) {
          field.focus();
          field.select();
        }
      });
    };
    document.addEventListener("keydown", onKeyDown);
    return () => {
      cancelAnimationFrame(frame);
      document.removeEventListener("keydown", onKeyDown);
    };
  }, []);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit(query);
  };

  return (
    <form role="search" className="tw-shell-search" onSubmit={submit}>
      <SearchField
        id={SEARCH_FIELD_ID}
        label={translate("Search")}
        placeholder={translate("Search chats, people, messages")}
        value={query}
        autoComplete="off"
        onChange={(event) => onQuery(event.target.value)}
      />
    </form>
  );
}
