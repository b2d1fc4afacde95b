// A modal view of a message's photos: Escape or a click outside the image closes; arrows and swipes move,
// reversed in right-to-left documents, stopping at the ends.
import { useEffect, useRef, useState, type PointerEvent } from "react";
import { translate } from "../i18n";
import { Button, Icon } from "../kit";
import { arrowStep, stepWithin, swipeStep } from "./viewer-moves";

export interface PhotoViewerProps {
  photos: ReadonlyArray<string | undefined>;
  start: number;
  onClose: () => void;
}

/** A pointer that moved further than this made no click. */
const DRAG_PX = 10;
const rightToLeft = () => document.documentElement.dir === "rtl";

export function PhotoViewer({ photos, start, onClose }: PhotoViewerProps) {
  const [index, setIndex] = useState(() => stepWithin(start, 0, photos.length));
  const frame = useRef<HTMLDivElement>(null);
  const swipeFrom = useRef<number | null>(null);
  const swiped = useRef(false);
  const close = useRef(onClose);
  close.current = onClose;
  const count = photos.length;
  const move = (step: number) => setIndex((at) => stepWithin(at, step, count));

  useEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    frame.current?.querySelector<HTMLButtonElement>(".tw-viewer-close")?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.preventDefault();
        close.current();
        return;
      }
      const step = arrowStep(event.key, rightToLeft());
      if (step === 0) return;
      event.preventDefault();
      setIndex((at) => stepWithin(at, step, count));
    };
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("keydown", onKey);
      before?.focus();
    };
  }, [count]);

  const photo = photos[index];
  const onPointerUp = (event: PointerEvent) => {
    if (swipeFrom.current === null) return;
    const dx = event.clientX - swipeFrom.current;
    const step = swipeStep(dx, rightToLeft());
    swipeFrom.current = null;
    swiped.current = Math.abs(dx) > DRAG_PX;
    if (step !== 0) move(step);
  };

  return (
    <div
      ref={frame}
      className="tw-viewer"
      role="dialog"
      aria-modal="true"
      aria-label={translate("Photo")}
      onPointerDown={(event) => {
        swipeFrom.current = event.clientX;
      }}
      onPointerUp={onPointerUp}
      onClick={(event) => {
        // The click that ends a swipe is no click outside.
        if (swiped.current) {
          swiped.current = false;
          return;
        }
        if (!(event.target instanceof Element) || !event.target.closest("img, button")) onClose();
      }}
    >
      <div className="tw-viewer-bar">
        {count > 1 && (
          <span className="tw-viewer-count" aria-live="polite">
            {translate("{n} of {total}", { n: index + 1, total: count })}
          </span>
        )}
        <Button variant="ghost" className="tw-viewer-close" icon="close" label={translate("Close")} onClick={onClose} />
      </div>
      <div className="tw-viewer-stage">
        {photo ? (
          <img className="tw-viewer-image" src={photo} alt={translate("Photo")} draggable={false} />
        ) : (
          <span className="tw-viewer-missing">
            <Icon name="file" size={48} />
          </span>
        )}
      </div>
      {index > 0 && <Button variant="secondary" className="tw-viewer-prev" icon="chevron" label={translate("Previous photo")} onClick={() => move(-1)} />}
      {index < count - 1 && <Button variant="secondary" className="tw-viewer-next" icon="chevron" label={translate("Next photo")} onClick={() => move(1)} />}
    </div>
  );
}
