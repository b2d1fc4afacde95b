import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { cx } from "./cx";
import { Icon } from "./Icon";
import type { IconName } from "./icons";
import { listTarget } from "./rovingKeys";

export interface ContextMenuItem {
  label: string;
  icon?: IconName;
  danger?: boolean;
  hidden?: boolean;
  onSelect: () => void;
}

export interface ContextMenuProps {
  x: number;
  y: number;
  label: string;
  header?: ReactNode;
  items: ContextMenuItem[];
  onClose: () => void;
}

/** How far the menu keeps from every edge of the window. */
export const MENU_MARGIN = 8;

/** The menu's start on one axis: at the point, moved inside the window by the margin. */
export function clampToWindow(at: number, size: number, windowSize: number): number {
  return Math.max(MENU_MARGIN, Math.min(at, windowSize - size - MENU_MARGIN));
}

/** A pop-up menu at a point; shown once measured, with focus on its first item. */
export function ContextMenu({ x, y, label, header, items, onClose }: ContextMenuProps) {
  const menu = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null);
  const close = useRef(onClose);
  close.current = onClose;
  const shown = items.filter((item) => !item.hidden);

  useLayoutEffect(() => {
    const box = menu.current?.getBoundingClientRect();
    if (!box) return;
    setPlace({ left: clampToWindow(x, box.width, window.innerWidth), top: clampToWindow(y, box.height, window.innerHeight) });
  }, [x, y]);

  const measured = place !== null;
  useEffect(() => {
    if (measured) menu.current?.querySelector<HTMLElement>("[role=menuitem]")?.focus();
  }, [measured]);

  useEffect(() => {
    const onPointerDown = (event: PointerEvent) => {
      if (!(event.target instanceof Node) || !menu.current?.contains(event.target)) close.current();
    };
    const onLeave = () => close.current();
    document.addEventListener("pointerdown", onPointerDown, true);
    window.addEventListener("resize", onLeave);
    window.addEventListener("blur", onLeave);
    return () => {
      document.removeEventListener("pointerdown", onPointerDown, true);
      window.removeEventListener("resize", onLeave);
      window.removeEventListener("blur", onLeave);
    };
  }, []);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const buttons = Array.from(menu.current?.querySelectorAll<HTMLElement>("[role=menuitem]") ?? []);
    const current = buttons.indexOf(document.activeElement as HTMLElement);
    const count = buttons.length;
    const target = listTarget(event.key, current, count);
    if (event.key === "Escape" || event.key === "Tab") {
      event.preventDefault();
      event.stopPropagation();
      onClose();
    } else if (target !== null && count > 0) {
      event.preventDefault();
      buttons[target]?.focus();
    }
  };

  return (
    <div
      ref={menu}
      className="tw-menu"
      role="menu"
      aria-label={label}
      style={{ left: place?.left ?? x, top: place?.top ?? y, visibility: place ? "visible" : "hidden" }}
      onKeyDown={onKeyDown}
    >
      {header !== undefined && <div className="tw-menu-header">{header}</div>}
      {shown.map((item) => (
        <button
          key={item.label}
          type="button"
          role="menuitem"
          className={cx("tw-menu-item", item.danger && "tw-menu-item-danger")}
          onClick={() => {
            onClose();
            item.onSelect();
          }}
        >
          {item.icon && <Icon name={item.icon} size={16} />}
          {item.label}
        </button>
      ))}
    </div>
  );
}
