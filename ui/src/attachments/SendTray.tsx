// The files chosen for the next message, above the composer: thumbnails or types with names, removing,
// reordering by drag or Alt+Arrow, the photo options, the sending progress and the tray's own failure line.
import { useEffect, useRef, useState, type DragEvent, type KeyboardEvent } from "react";
import type { PhotoQuality } from "../files/prepare-attachment";
import { textTable, translate } from "../i18n";
import { Button, SegmentedControl } from "../kit";
import type { TrayOptions } from "./tray-items";
import { arrowStep } from "./viewer-moves";

export interface TrayItem {
  id: string;
  /** The file's cleaned name, shown with its type and in the remove button. */
  name: string;
  kind: string;
  /** The prepared photo's address, for the thumbnail. */
  thumb?: string;
}

export interface SendTrayProps {
  items: readonly TrayItem[];
  options: TrayOptions;
  /** The fraction sent, or null when no send runs. */
  progress: number | null;
  failure: string;
  onOptions: (quality: PhotoQuality | null, flags?: Partial<Pick<TrayOptions, "spoiler" | "once">>) => void;
  onRemove: (id: string) => void;
  onMove: (from: number, to: number) => void;
}

const QUALITY_LABELS = textTable({ standard: "Standard", hd: "HD", file: "Original file" });
const QUALITIES: readonly PhotoQuality[] = ["standard", "hd", "file"];

const rightToLeft = () => document.documentElement.dir === "rtl";
const typeOf = (kind: string) => (kind.split("/")[1] ?? "").toUpperCase() || "FILE";

export function SendTray({ items, options, progress, failure, onOptions, onRemove, onMove }: SendTrayProps) {
  const list = useRef<HTMLUListElement>(null);
  const dragged = useRef<number | null>(null);
  const [focusId, setFocusId] = useState<string | null>(null);
  const photos = items.filter((item) => item.kind.startsWith("image/"));
  const many = items.length > 1;

  useEffect(() => {
    if (focusId === null) return;
    list.current?.querySelector<HTMLElement>(`[data-tray-id="${focusId}"]`)?.focus();
    setFocusId(null);
  }, [focusId, items]);

  const onKeyDown = (event: KeyboardEvent<HTMLLIElement>, index: number, id: string) => {
    if (!event.altKey || !many || event.target !== event.currentTarget) return;
    const step = arrowStep(event.key, rightToLeft());
    if (step === 0) return;
    event.preventDefault();
    const to = index + step;
    if (to < 0 || to >= items.length) return;
    onMove(index, to);
    setFocusId(id);
  };
  const onDrop = (event: DragEvent, index: number) => {
    if (dragged.current === null) return;
    event.preventDefault();
    event.stopPropagation();
    onMove(dragged.current, index);
    dragged.current = null;
  };

  if (items.length === 0 && failure === "") return null;
  let photoNumber = 0;
  return (
    <div className="tw-tray" role="region" aria-label={translate("Files to send")}>
      {items.length > 0 && (
        <ul className="tw-tray-items" ref={list}>
          {items.map((item, index) => {
            const photo = item.thumb !== undefined;
            if (photo) photoNumber += 1;
            return (
              <li
                key={item.id}
                data-tray-id={item.id}
                className="tw-tray-item"
                tabIndex={many ? 0 : -1}
                draggable={many}
                title={many ? translate("Drag to reorder") : undefined}
                aria-label={photo ? translate("Photo {n} of {total}", { n: photoNumber, total: photos.length }) : item.name}
                onKeyDown={(event) => onKeyDown(event, index, item.id)}
                onDragStart={(event) => {
                  dragged.current = index;
                  event.dataTransfer.effectAllowed = "move";
                }}
                onDragOver={(event) => dragged.current !== null && event.preventDefault()}
                onDrop={(event) => onDrop(event, index)}
                onDragEnd={() => {
                  dragged.current = null;
                }}
              >
                {photo ? (
                  <img className="tw-tray-thumb" src={item.thumb} alt="" draggable={false} />
                ) : (
                  <span className="tw-tray-file">
                    <span className="tw-tray-type">{typeOf(item.kind)}</span>
                    <bdi className="tw-tray-name">{item.name}</bdi>
                  </span>
                )}
                <Button
                  variant="secondary"
                  size="sm"
                  className="tw-tray-remove"
                  icon="close"
                  label={translate("Remove {name}", { name: item.name })}
                  disabled={progress !== null}
                  onClick={() => onRemove(item.id)}
                />
              </li>
            );
          })}
        </ul>
      )}
      {photos.length > 0 && (
        <div className="tw-tray-options">
          <span className="tw-tray-label">{translate("Photo quality")}</span>
          <SegmentedControl
            label={translate("Photo quality")}
            options={QUALITIES.map((quality) => ({ value: quality, label: translate(QUALITY_LABELS[quality]) }))}
            value={options.quality}
            onChange={(quality) => onOptions(quality as PhotoQuality)}
          />
          {options.quality === "file" ? (
            <p className="tw-tray-note">{translate("Original files keep their hidden details (location, camera).")}</p>
          ) : (
            <span className="tw-tray-flags">
              <label>
                <input type="checkbox" checked={options.spoiler} onChange={(event) => onOptions(null, { spoiler: event.target.checked })} />
                {translate("Spoiler")}
              </label>
              <label>
                <input type="checkbox" checked={options.once} onChange={(event) => onOptions(null, { once: event.target.checked })} />
                {translate("View once")}
              </label>
            </span>
          )}
        </div>
      )}
      {progress !== null && (
        <p className="tw-tray-progress" role="status">
          {translate("Sending {percent}%", { percent: Math.round(progress * 100) })}
        </p>
      )}
      {failure !== "" && (
        <p className="tw-tray-failure" role="alert">
          {failure}
        </p>
      )}
    </div>
  );
}
