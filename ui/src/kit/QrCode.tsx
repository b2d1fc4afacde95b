import { useMemo } from "react";
import { drawQr } from "./qr";

export interface QrCodeProps {
  value: string;
  label?: string;
  size?: number;
}

export function QrCode({ value, label, size = 200 }: QrCodeProps) {
  // An empty text or one too long for any version has no code; nothing is drawn then.
  const drawing = useMemo(() => {
    try {
      return drawQr(value);
    } catch {
      return null;
    }
  }, [value]);
  if (!drawing) return null;
  const { side, path } = drawing;
  return (
    <svg
      className="tw-qr"
      role="img"
      aria-label={label}
      width={size}
      height={size}
      viewBox={`0 0 ${side} ${side}`}
      shapeRendering="crispEdges"
    >
      <rect width={side} height={side} fill="#FFFFFF" />
      <path d={path} fill="#000000" />
    </svg>
  );
}
