import QRCode from "qrcode";

const BORDER = 2;

export interface QrDrawing {
  /** Modules per side, border included. */
  side: number;
  /** One 1 x 1 square per dark module. */
  path: string;
}

/** Encodes a text at error-correction level M, smallest version, automatic mask and segment modes. */
export function drawQr(text: string): QrDrawing {
  const { modules } = QRCode.create(text, { errorCorrectionLevel: "M" });
  const size = modules.size;
  let path = "";
  for (let y = 0; y < size; y += 1) {
    for (let x = 0; x < size; x += 1) {
      if (modules.get(y, x)) path += `M${x + BORDER} ${y + BORDER}h1v1h-1z`;
    }
  }
  return { side: size + 2 * BORDER, path };
}
